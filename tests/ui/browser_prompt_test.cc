#include "app/resource_ids.h"
#include "app/settings.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/registry_sandbox.h"
#include "ui/browser_prompt.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The real prompt; only the addresses are kept instead of opened.
class CRecordingPrompt : public CBrowserPromptDialog {
public:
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
    CDialogAnswerer user(IDOK, 20000, IDC_DONT_SHOW_AGAIN);
    OfferBrowserDownload(nullptr, kUrl);
    ASSERT_TRUE(user.Join());
    EXPECT_EQ(L"Quorva Download Manager", user.Caption());
    EXPECT_TRUE(user.HasControlText(L"Do not show me this message again"));
    ASSERT_EQ(2u, prompt.opened.size());
    EXPECT_EQ(L"http://help.quorva.com/browser-download", prompt.opened[0]);
    EXPECT_EQ(kUrl, prompt.opened[1]);
    EXPECT_EQ(0u, GetSettingDword(L"", L"Prompt Use Web browser for Downloads", 1));

    // Not asked again: it acts as if OK had been chosen.
    prompt.opened.clear();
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
        CDialogAnswerer user(IDCANCEL, 20000, IDC_DONT_SHOW_AGAIN);
        OfferBrowserDownload(nullptr, kUrl);
        ASSERT_TRUE(user.Join());
    }
    EXPECT_TRUE(prompt.opened.empty());
    // The box counts only with OK.
    EXPECT_EQ(1u, GetSettingDword(L"", L"Prompt Use Web browser for Downloads", 1));
}

} // namespace
