#pragma once
// A title whose download could not begin at all may be fetched with the
// web browser instead: the user is asked (unless told not to be asked
// again), and on OK the firewall help page and the download address open.
#include <windows.h>
#include <string>

// The prompt that asks; the user interface installs its dialog.
class CBrowserFallbackPrompt {
public:
    virtual ~CBrowserFallbackPrompt() = default;
    // IDOK, IDCANCEL or IDHELP; dontAskAgain is the state of its check box.
    virtual INT_PTR Ask(HWND owner, bool& dontAskAgain) = 0;
    // Opens an address with the system's default handler.
    virtual void OpenAddress(const std::wstring& address);

    static CBrowserFallbackPrompt* Current();
    static CBrowserFallbackPrompt* Install(CBrowserFallbackPrompt* prompt);
};

// Offers url when it is an http or https address; any other is logged and
// neither offered nor opened.
void OfferBrowserDownload(HWND window, const std::wstring& url);
