#pragma once
// The prompt that offers the web browser when a download could not begin.
#include "download/browser_fallback.h"
#include "win/dialog.h"

class CPromptDownloadWithBrowserDlg : public CDialog {
public:
    bool DontShowAgain() const { return m_dontShowAgain; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    bool m_dontShowAgain = false;
};

// Runs the prompt for the download engine.
class CBrowserPromptDialog : public CBrowserFallbackPrompt {
public:
    INT_PTR Ask(HWND owner, bool& dontAskAgain) override;
};
