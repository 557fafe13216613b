#include "download/browser_fallback.h"

#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings_values.h"
#include "app/web_address.h"
#include "download/descriptor_values.h"
#include "win/resources.h"
#include "win/text.h"

#include <atomic>

namespace {
std::atomic<CBrowserFallbackPrompt*> g_prompt{nullptr};
}

void CBrowserFallbackPrompt::OpenAddress(const std::wstring& address)
{
    OpenWebAddress(address);
}

CBrowserFallbackPrompt* CBrowserFallbackPrompt::Current() { return g_prompt.load(); }

CBrowserFallbackPrompt* CBrowserFallbackPrompt::Install(CBrowserFallbackPrompt* prompt)
{
    return g_prompt.exchange(prompt);
}

void OfferBrowserDownload(HWND window, const std::wstring& url)
{
    // The address goes to whatever the system opens it with: anything but
    // a web address (a file, a script, another program's scheme) is not
    // offered, and the user is not asked about it.
    if (!IsWebAddress(WideToUtf8(url))) {
        LogPrint(L"The download address %s is not a web address: it is not opened in the browser\n", url.c_str());
        return;
    }
    CBrowserFallbackPrompt* prompt = CBrowserFallbackPrompt::Current();
    if (prompt == nullptr) {
        LogPrint(L"The download of %s could not begin\n", url.c_str());
        return;
    }
    INT_PTR answer = IDOK;
    if (GetSetting(Settings::PromptUseWebBrowser) != 0) {
        bool dontAskAgain = false;
        answer = prompt->Ask(window, dontAskAgain);
        if (answer == IDOK)
            SetSetting(Settings::PromptUseWebBrowser, dontAskAgain ? 0 : 1);
    }
    if (answer == IDOK) {
        prompt->OpenAddress(LoadResString(IDS_FIREWALL_HELP_URL));
        prompt->OpenAddress(url);
    } else if (answer == IDHELP) {
        prompt->OpenAddress(LoadResString(IDS_DOWNLOAD_HELP_URL));
    }
}
