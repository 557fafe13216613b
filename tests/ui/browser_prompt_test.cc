/*
 * Tests the prompt that offers a download through the web browser. A recording subclass of the
 * real dialog is installed as the current prompt, so addresses are collected instead of opened. A
 * dialog answerer then presses a button, optionally after ticking the don't-show-again box. A
 * counting subclass replaces the question entirely. Settings live in a sandboxed registry, and the
 * log is captured to a scratch file. The tests cover OK, Help and Cancel, the stored don't-ask
 * setting, and the refusal of addresses that are not http or https.
 */
#include "app/log.h"
#include "app/resource_ids.h"
#include "app/settings.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "ui/browser_prompt.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The real prompt; only the addresses are kept instead of opened.
class CRecordingPrompt : public CBrowserPromptDialog {
public:
    // Install returns the prompt it replaces. The destructor puts that one back, so installing and
    // restoring nest properly.
    CRecordingPrompt() { m_previous = Install(this); }
    ~CRecordingPrompt() override { Install(m_previous); }
    void OpenAddress(const std::wstring& address) override { opened.push_back(address); }
    std::vector<std::wstring> opened;

private:
    CBrowserFallbackPrompt* m_previous;
};

const wchar_t kUrl[] = L"http://127.0.0.1:1/cgi-bin/qw_assemble_title_dynamic.qa?user_id=u";

TEST(BrowserPromptTest, OkWithTheBoxTickedOpensTheHelpAndTheTitleAndStopsAsking)
{
    CRegistrySandbox sandbox;
    CRecordingPrompt prompt;
    // The answerer presses OK after ticking the don't-show-again box.
    CDialogAnswerer user(IDOK, 20000, IDC_DONT_SHOW_AGAIN);
    OfferBrowserDownload(nullptr, kUrl);
    ASSERT_TRUE(user.Join());
    EXPECT_EQ(L"Quorva Download Manager", user.Caption());
    EXPECT_TRUE(user.HasControlText(L"Do not show me this message again"));
    // OK opens the help page first and then the download address itself.
    ASSERT_EQ(2u, prompt.opened.size());
    EXPECT_EQ(L"http://help.quorva.com/browser-download", prompt.opened[0]);
    EXPECT_EQ(kUrl, prompt.opened[1]);
    // A ticked box with OK stores 0; the read falls back to 1 when the value is absent.
    EXPECT_EQ(0u, GetSettingDword(L"", L"Prompt Use Web browser for Downloads", 1));

    // Not asked again: it acts as if OK had been chosen.
    prompt.opened.clear();
    // No answerer is running now, so the call must return without showing a dialog.
    OfferBrowserDownload(nullptr, kUrl);
    EXPECT_EQ(2u, prompt.opened.size());
}

TEST(BrowserPromptTest, HelpOpensTheFirewallHelpAndCancelNothing)
{
    CRegistrySandbox sandbox;
    CRecordingPrompt prompt;
    {
        CDialogAnswerer user(IDHELP);
        OfferBrowserDownload(nullptr, kUrl);
        ASSERT_TRUE(user.Join());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"http://help.quorva.com/firewall"}), prompt.opened);
    prompt.opened.clear();
    {
        // Cancel opens nothing, even with the box ticked.
        CDialogAnswerer user(IDCANCEL, 20000, IDC_DONT_SHOW_AGAIN);
        OfferBrowserDownload(nullptr, kUrl);
        ASSERT_TRUE(user.Join());
    }
    EXPECT_TRUE(prompt.opened.empty());
    // The box counts only with OK.
    EXPECT_EQ(1u, GetSettingDword(L"", L"Prompt Use Web browser for Downloads", 1));
}

// Stands in for the user: counts the questions instead of showing them.
class CCountingPrompt : public CBrowserFallbackPrompt {
public:
    CCountingPrompt() { m_previous = Install(this); }
    ~CCountingPrompt() override { Install(m_previous); }
    // Always answers OK without showing anything, and leaves the box flag untouched.
    INT_PTR Ask(HWND, bool&) override
    {
        ++asked;
        return IDOK;
    }
    void OpenAddress(const std::wstring& address) override { opened.push_back(address); }
    int asked = 0;
    std::vector<std::wstring> opened;

private:
    CBrowserFallbackPrompt* m_previous;
};

// The address goes to whatever the system opens it with: only a web address
// may, and the user is not asked about any other.
TEST(BrowserPromptTest, AnAddressThatIsNotHttpIsLoggedAndNeitherOfferedNorOpened)
{
    CRegistrySandbox sandbox;
    CScratchFolder folder;
    std::wstring logText;
    {
        CLogDump log(folder / L"QDMDebug.log");
        CCountingPrompt prompt;
        // A file address, script text, an FTP address, a plain path and a bare query are all
        // refused before the question is asked.
        for (const wchar_t* address : {L"file:///C:/Windows/System32/calc.exe", L"javascript:alert(1)",
                                       L"ftp://h/qw_assemble_title_dynamic.qa?user_id=u", L"C:\\x.exe",
                                       L"?user_id=u&product_id=P"}) {
            OfferBrowserDownload(nullptr, address);
            EXPECT_EQ(0, prompt.asked) << WideToUtf8(address);
            EXPECT_TRUE(prompt.opened.empty()) << WideToUtf8(address);
        }
        // The scheme is matched regardless of case. One question is asked, and two addresses are
        // opened: the help page and the download.
        OfferBrowserDownload(nullptr, L"HTTPS://h/a.qa?user_id=u");
        EXPECT_EQ(1, prompt.asked);
        EXPECT_EQ(2u, prompt.opened.size());
    }
    const std::string bytes = ReadFileBytes(folder / L"QDMDebug.log");
    // The log is UTF-16 text, so every two bytes form one character.
    logText.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(std::wstring::npos, logText.find(L"The download address javascript:alert(1) is not a web address: "
                                               L"it is not opened in the browser\n"));
}

} // namespace
