// The download window as the user sees it: caption, rows, their tooltips,
// and the links clicked with real mouse messages.
#include "app/resource_ids.h"
#include "app/settings.h"
#include "download/cover_images.h"
#include "download/window_messages.h"
#include "tests/download/engine_fixture.h"
#include "tests/support/screenshot.h"
#include "ui/download_row.h"
#include "win/resources.h"
#include "win/window_search.h"
#include "win/text.h"

#include <commctrl.h>

#include <map>
#include <thread>

namespace {

// A tooltip tool: its rectangle, used below as list client coordinates, and its text.
struct Tool {
    RECT rect;
    std::wstring text;
};

std::vector<Tool> ToolsOf(const CQDMToolTipCtrl& tips)
{
    std::vector<Tool> tools;
    int count = static_cast<int>(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // TTM_ENUMTOOLSW copies the tool's text into lpszText, so each tool gets this buffer;
        // tools the enumeration cannot return are left out.
        wchar_t text[4096] = L"";
        TOOLINFOW info = {};
        info.cbSize = TTTOOLINFOW_V1_SIZE;
        info.lpszText = text;
        if (::SendMessageW(tips.Handle(), TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)))
            tools.push_back({info.rect, text});
    }
    return tools;
}

// The first tool with exactly that text, or nullptr.
const Tool* FindTool(const std::vector<Tool>& tools, const std::wstring& text)
{
    for (const Tool& tool : tools) {
        if (tool.text == text)
            return &tool;
    }
    return nullptr;
}

// Every tooltip text, joined, for failure messages.
std::string Describe(const std::vector<Tool>& tools)
{
    std::string texts;
    for (const Tool& tool : tools)
        texts += WideToUtf8(tool.text) + " | ";
    return texts;
}

// The link messages that reach the window, kept instead of handled.
struct CLinkRecorder {
    std::vector<std::pair<UINT, LPARAM>> messages;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR self)
    {
        // Each message numbered from UM_CANCEL_DOWNLOAD to UM_ERROR_HELP is recorded with its
        // lParam and answered with 0, so the window never acts on it; all others go on through
        // DefSubclassProc.
        if (message >= UM_CANCEL_DOWNLOAD && message <= UM_ERROR_HELP) {
            reinterpret_cast<CLinkRecorder*>(self)->messages.emplace_back(message, lParam);
            return 0;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
};

class DownloadWindowTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        OpenWindow();
        ::ShowWindow(window->Handle(), SW_SHOWNORMAL);
        // Nothing starts on its own: the rows keep the states the test gives them.
        ::KillTimer(window->Handle(), kRefreshTimerId);
    }

    // Adds a title to the list without starting it.
    CDownloadEntry* AddTitle(const std::wstring& productId, const std::wstring& title)
    {
        // The descriptor is a one-line query string with the title and the store's assemble
        // address; it is written into the descriptors folder, imported, and the entry is then
        // looked up by its product id.
        std::string text = "user_id=reader@example.com&product_id=" + WideToUtf8(productId) +
                           "&title=" + WideToUtf8(title) + "&assemble_url=" + WideToUtf8(store.BaseUrl()) +
                           "/cgi-bin/qw_assemble_title.pl&codec=mp332\n";
        std::wstring path = descriptors / (productId + L".qdh");
        WriteFileBytes(path, text);
        EXPECT_TRUE(Engine().ImportDescriptor(path, false, true));
        return Find(WideToUtf8(productId));
    }

    // Sets a row's state directly: "failed" sets both cancelled and error, "active" sets none of
    // the flags, and any other name behaves as "active" except for the remaining time.
    void SetState(CDownloadEntry& entry, const char* state)
    {
        std::string s = state;
        CDownloadEntry::CFlags flags;
        flags.downloaded = s == "downloaded";
        flags.waiting = s == "waiting";
        flags.paused = s == "paused";
        flags.cancelled = s == "cancelled" || s == "failed";
        flags.error = s == "failed";
        flags.processing = s == "processing";
        entry.RestoreFlags(flags);
        CDownloadEntry::CProgress progress;
        progress.totalBytes = 14680064;
        // Finished states have every byte; the others 6291456 of 14680064, so percentCompleted =
        // 629145600 / 14680064 = 42 after integer division.
        progress.bytesDownloaded = s == "downloaded" || s == "processing" ? 14680064 : 6291456;
        progress.percentCompleted = progress.bytesDownloaded * 100ull / progress.totalBytes;
        // -1 in every state but active.
        progress.remainingSeconds = s == "active" ? 754 : -1;
        entry.RestoreProgress(progress);
        entry.RestoreDownloadTime(static_cast<int64_t>(std::time(nullptr)));
        // Only failed and processing rows carry a status text.
        entry.RestoreStatusText(s == "failed"       ? L"The store could not find this title (404)."
                                : s == "processing" ? LoadResString(IDS_STATUS_COMPLETED_CLEANUP)
                                                    : L"");
        Repaint();
    }

    // Invalidating with erase and then UpdateWindow paints the list at once; the pump's condition
    // never holds, so it runs for its whole limit.
    void Repaint()
    {
        ::InvalidateRect(window->List(), nullptr, TRUE);
        ::UpdateWindow(window->List());
        PumpUntil([] { return false; }, 50);
    }

    std::wstring Caption() const
    {
        wchar_t text[256] = L"";
        ::GetWindowTextW(window->Handle(), text, 256);
        return text;
    }

    void Click(const RECT& rect)
    {
        // Both messages go to the centre of rect; they are posted, not sent, so the list handles
        // them from its queue during the pump, as it would real mouse input.
        LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        ::PostMessageW(window->List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(window->List(), WM_LBUTTONUP, 0, at);
        PumpUntil([] { return false; }, 100);
    }
};

} // namespace

TEST_F(DownloadWindowTest, CaptionCountsRunningTransfersOnly)
{
    const std::wstring templateCaption = Caption();
    EXPECT_EQ(L"Quorva Downloads", templateCaption);
    // Two transfers may run at once, so K1 and K2 can both be counted; SetUp stopped the refresh
    // timer, and this test needs it running again.
    SetSettingDword(L"", L"Max Downloads", 2);
    ::SetTimer(window->Handle(), kRefreshTimerId, 1000, nullptr);

    // A finished row and a paused one do not count.
    SetState(*AddTitle(L"K0", L"Finished"), "downloaded");
    SetState(*AddTitle(L"K9", L"Paused"), "paused");
    // With only a finished and a paused row nothing is started, and the caption stays the
    // template's.
    Engine().StartNext();
    EXPECT_EQ(templateCaption, Caption());

    std::wstring first = Descriptor(L"K1", 400000);
    // The rate fault slows each 400000-byte transfer so that the first is still running when the
    // second starts.
    store.SetFault(L"K1", L"rate=100000");
    Engine().QueueDescriptor(first, true);
    ASSERT_TRUE(PumpUntil([&] { return Engine().RunningCount() == 1; }));
    EXPECT_EQ(L"Quorva Downloads ( 1 item )", Caption());

    std::wstring second = Descriptor(L"K2", 400000);
    store.SetFault(L"K2", L"rate=100000");
    Engine().QueueDescriptor(second, true);
    ASSERT_TRUE(PumpUntil([&] { return Engine().RunningCount() == 2; }));
    EXPECT_EQ(L"Quorva Downloads ( 2 items )", Caption());

    // Both must end within 60 seconds, and then the caption must fall back to the template's text
    // once neither runs.
    ASSERT_TRUE(PumpUntil([&] { return Engine().RunningCount() == 0; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return Caption() == templateCaption; }, 5000));
}

TEST_F(DownloadWindowTest, ATitleTooLongForItsRowHasTheWholeTitleAsTooltip)
{
    const std::wstring longTitle =
        L"The Complete and Unabridged Chronicles of a Very Long Journey Across Seven Seas, Narrated";
    // The entry keeps the whole title, so any shortening is the row's drawing alone.
    ASSERT_EQ(longTitle, AddTitle(L"LONG1", longTitle)->InfoText());
    AddTitle(L"SHORT1", L"Short");
    Repaint();
    std::vector<Tool> tools = ToolsOf(window->ListTips());
    const Tool* tool = FindTool(tools, longTitle);
    ASSERT_NE(nullptr, tool) << "no tooltip with the whole title: " << Describe(tools);
    EXPECT_EQ(nullptr, FindTool(tools, L"Short")) << "a title that fits needs no tooltip";

    // The tooltip covers the name's line of the long title's row.
    RECT row;
    int index = -1;
    // List order need not be the order of adding, so the long title's index is looked up.
    for (int i = 0; i < 2; ++i) {
        if (window->Row(i)->Entry().ProductId() == "LONG1")
            index = i;
    }
    ASSERT_GE(index, 0);
    ::SendMessageW(window->List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    EXPECT_GE(tool->rect.top, row.top);
    EXPECT_LE(tool->rect.bottom, row.bottom);
    // The tooltip begins a fixed 85 pixels right of the row's left edge, where the name's line
    // starts.
    EXPECT_EQ(row.left + 85, tool->rect.left);

    // Scrolling moves the tooltip with its row.
    ::SendMessageW(window->List(), LB_SETTOPINDEX, 1, 0);
    RECT moved;
    ::SendMessageW(window->List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&moved));
    const Tool* after = FindTool(ToolsOf(window->ListTips()), longTitle);
    ASSERT_NE(nullptr, after);
    // LB_SETTOPINDEX shifts every row by one row height; moved.top - row.top is that negative
    // shift, and the tooltip must move by exactly that much.
    EXPECT_EQ(tool->rect.top + (moved.top - row.top), after->rect.top);
}

TEST_F(DownloadWindowTest, EachLinkOfEachStateSendsItsMessageWithTheEntry)
{
    CDownloadEntry* entry = AddTitle(L"LINK1", L"Linked Title");
    ASSERT_NE(nullptr, entry);
    // The recorder is handed over as the subclass's reference data under id 1, the same id
    // RemoveWindowSubclass uses at the end.
    CLinkRecorder recorder;
    ::SetWindowSubclass(window->Handle(), &CLinkRecorder::Proc, 1, reinterpret_cast<DWORD_PTR>(&recorder));

    struct Case {
        const char* state;
        std::vector<std::pair<const wchar_t*, UINT>> links; // tooltip, message
    } cases[] = {
        {"active", {{L"Pause Download", UM_PAUSE_DOWNLOAD}, {L"Cancel Download", UM_CANCEL_DOWNLOAD}}},
        {"waiting", {{L"Cancel Download", UM_CANCEL_DOWNLOAD}}},
        {"paused", {{L"Resume Download", UM_RESUME_DOWNLOAD}, {L"Cancel Download", UM_CANCEL_DOWNLOAD}}},
        {"failed",
         {{L"View the Help Center for specific error", UM_ERROR_HELP},
          {L"Retry Download", UM_RESUME_DOWNLOAD},
          {L"Clear Download", UM_CLEAR_DOWNLOAD}}},
        {"cancelled", {{L"Retry Download", UM_RESUME_DOWNLOAD}, {L"Clear Download", UM_CLEAR_DOWNLOAD}}},
        {"downloaded",
         {{L"Find Downloaded File", UM_FIND_FILE},
          {L"Clear Download", UM_CLEAR_DOWNLOAD},
          {L"Play Downloaded Title", UM_PLAY_TITLE}}},
    };
    const std::wstring linkTips[] = {L"Pause Download", L"Resume Download", L"Cancel Download",
                                     L"Find Downloaded File", L"Play Downloaded Title",
                                     L"View the Help Center for specific error", L"Clear Download",
                                     L"Retry Download"};
    // In each state the number of link tooltips must equal the state's links: "waiting" shows only
    // Cancel, so the other seven tips must all be absent.
    for (const Case& c : cases) {
        SetState(*entry, c.state);
        std::vector<Tool> tools = ToolsOf(window->ListTips());
        size_t linkTools = 0;
        for (const std::wstring& tip : linkTips)
            linkTools += FindTool(tools, tip) ? 1 : 0;
        EXPECT_EQ(c.links.size(), linkTools) << c.state << ": empty slots have no tooltip: " << Describe(tools);
        for (const auto& [tip, message] : c.links) {
            const Tool* tool = FindTool(tools, tip);
            ASSERT_NE(nullptr, tool) << c.state << ": no link \"" << WideToUtf8(tip) << "\"";
            recorder.messages.clear();
            Click(tool->rect);
            // Exactly one message per click, with the entry's id as lParam.
            ASSERT_EQ(1u, recorder.messages.size()) << c.state << " " << WideToUtf8(tip);
            EXPECT_EQ(message, recorder.messages[0].first) << c.state << " " << WideToUtf8(tip);
            EXPECT_EQ(entry->Id(), recorder.messages[0].second);
        }
    }

    // Pressing on a link and letting go elsewhere is no click.
    SetState(*entry, "paused");
    const Tool* resume = FindTool(ToolsOf(window->ListTips()), L"Resume Download");
    ASSERT_NE(nullptr, resume);
    recorder.messages.clear();
    ::PostMessageW(window->List(), WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(resume->rect.left + 2, resume->rect.top + 2));
    ::PostMessageW(window->List(), WM_LBUTTONUP, 0, MAKELPARAM(resume->rect.left - 200, resume->rect.top + 2));
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(recorder.messages.empty());
    ::RemoveWindowSubclass(window->Handle(), &CLinkRecorder::Proc, 1);
}

TEST_F(DownloadWindowTest, ClearAllCompletedRemovesDownloadedAndFailedRowsOnly)
{
    // "cancelled" shares the cancelled flag with "failed" in SetState yet must stay, so the error
    // flag is what sets a failed row apart.
    const char* states[] = {"downloaded", "active", "failed", "paused", "downloaded", "cancelled"};
    std::map<std::string, std::string> stateOf;
    for (int i = 0; i < 6; ++i) {
        std::wstring id = L"CL" + std::to_wstring(i);
        CDownloadEntry* entry = AddTitle(id, L"Title " + id);
        ASSERT_NE(nullptr, entry);
        SetState(*entry, states[i]);
        // Product id to state, so the entries left can be named by state; sorting then removes any
        // dependence on order.
        stateOf[WideToUtf8(id)] = states[i];
    }
    ::SendMessageW(window->Handle(), WM_COMMAND, IDC_CLEAR_COMPLETED, 0);
    std::vector<std::string> left;
    for (CDownloadEntry* entry : Engine().Entries())
        left.push_back(stateOf[entry->ProductId()]);
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"active", "cancelled", "paused"}), left);
    // The list box must hold three rows too, not only the engine.
    EXPECT_EQ(3, ::SendMessageW(window->List(), LB_GETCOUNT, 0, 0));
    // The rows' tooltips went with them: only the three rows' links are left.
    EXPECT_EQ(nullptr, FindTool(ToolsOf(window->ListTips()), L"Find Downloaded File"));
}

TEST_F(DownloadWindowTest, ButtonsExplainThemselves)
{
    std::vector<Tool> tools = ToolsOf(window->ButtonTips());
    EXPECT_NE(nullptr, FindTool(tools, L"Displays Help"));
    EXPECT_NE(nullptr, FindTool(tools, L"Clears all completed items in this list.\n"
                                       L"Your audio files will remain in your download folder."));
    bool folderTip = false;
    for (const Tool& tool : tools)
        folderTip = folderTip || tool.text.rfind(L"Opens ", 0) == 0;
    EXPECT_TRUE(folderTip);
}

// Leaves pictures of every row state for people to look at (when the run
// names a folder for them).
TEST_F(DownloadWindowTest, PicturesOfEveryRowState)
{
    const std::wstring folder = ScreenshotFolder();
    if (folder.empty())
        GTEST_SKIP() << "QDM_SCREENSHOT_DIR is not set";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    struct Row {
        const wchar_t* id;
        const wchar_t* title;
        const char* state;
    } rows[] = {
        {L"S1", L"The Lighthouse Keeper's Daughter", "active"},
        {L"S2", L"A Short History of Nearly Every River", "waiting"},
        {L"S3", L"Morning Edition: Weekly Digest", "paused"},
        {L"S4", L"The Quiet Frontier (Unabridged)", "failed"},
        {L"S5", L"Poems for a Long Winter", "cancelled"},
        {L"S6", L"Tales of the Northern Lights", "processing"},
        {L"S7", L"The Art of Listening, Volume Two: Voices From Every Corner of the World", "downloaded"},
    };
    // Newest rows go on top; add them in reverse so that they read top to bottom.
    for (int i = 6; i >= 0; --i)
        SetState(*AddTitle(rows[i].id, rows[i].title), rows[i].state);
    // Advances the processing row's animation fifteen steps before any picture is taken.
    for (int step = 0; step < 15; ++step)
        Find("S6")->AdvanceAnimation();
    // Top indexes 0, 3 and 5; the files are numbered from 1: rows-1, rows-4 and rows-6.
    const int tops[] = {0, 3, 5};
    for (int top : tops) {
        ::SendMessageW(window->List(), LB_SETTOPINDEX, top, 0);
        Repaint();
        std::wstring path = folder + L"\\download-window-rows-" + std::to_wstring(top + 1) + L".png";
        EXPECT_TRUE(SaveWindowScreenshot(window->Handle(), path)) << WideToUtf8(path);
    }
}

namespace {

// The colour the list shows at a point of its client area.
COLORREF PixelAt(HWND list, int x, int y)
{
    // Reads what the list shows on screen, so the window must be visible, as SetUp makes it.
    HDC dc = ::GetDC(list);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(list, dc);
    return colour;
}

// The store's cover is a yellow sun on blue, a third of the way down.
bool IsSunYellow(COLORREF colour)
{
    // Ranges rather than one colour, since a decoded and scaled JPEG does not give the exact
    // colours back.
    return GetRValue(colour) > 200 && GetGValue(colour) > 160 && GetBValue(colour) < 140;
}

} // namespace

TEST_F(DownloadWindowTest, TheRowShowsThePlaceholderUntilTheWorkerHandsOverTheCover)
{
    // An image kept from an earlier download of the first title; none for the second.
    store.AddProduct(L"BK_ROWCOVER", L"mp332", 1000, 1);
    // The cover is downloaded to its local place beforehand, as an earlier download would have
    // left it.
    const std::wstring medium = CoverImagePath("BK_ROWCOVER", L"med_image.jpg");
    ASSERT_TRUE(DownloadFile(RemoteCoverUrl("BK_ROWCOVER", L"med_image.jpg"), medium));
    CDownloadEntry* bare = AddTitle(L"BK_ROWBARE", L"Without a cover");
    CDownloadEntry* covered = AddTitle(L"BK_ROWCOVER", L"With a cover");
    ASSERT_NE(nullptr, bare);
    ASSERT_NE(nullptr, covered);

    // This thread neither pumps nor draws while it waits: only the
    // post-download worker can have decoded the picture.
    const DWORD start = ::GetTickCount();
    // Polls with Sleep alone, for at most 10 seconds.
    while (!covered->Cover()->Bitmap() && ::GetTickCount() - start < 10000)
        ::Sleep(20);
    ASSERT_NE(nullptr, covered->Cover()->Bitmap());
    BITMAP info = {};
    ::GetObjectW(covered->Cover()->Bitmap(), sizeof(info), &info);
    // The decoded width must be max(80, item height - 10): a 100-pixel item gives 90, a 60-pixel
    // item 80.
    EXPECT_EQ(std::max(80, static_cast<int>(::SendMessageW(window->List(), LB_GETITEMHEIGHT, 0, 0)) - 10),
              info.bmWidth);

    // The worker's row update draws it; the other row keeps its placeholder.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(nullptr, bare->Cover()->Bitmap());
    RECT rows[2] = {};
    for (int index = 0; index < 2; ++index)
        ::SendMessageW(window->List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rows[index]));
    // A point on the sun: 40 pixels right of the row's left edge and, for a 100-pixel row, 5 +
    // (100 - 10 - 80) / 2 + 27 = 37 below its top.
    auto sunOf = [](const RECT& row) {
        const int height = row.bottom - row.top;
        return POINT{row.left + 40, row.top + 5 + (height - 10 - 80) / 2 + 27};
    };
    // Row 0 is the covered title, added last and so on top; row 1 is the bare one.
    const POINT sun = sunOf(rows[0]), placeholder = sunOf(rows[1]);
    EXPECT_TRUE(IsSunYellow(PixelAt(window->List(), sun.x, sun.y))) << std::hex << PixelAt(window->List(), sun.x, sun.y);
    EXPECT_FALSE(IsSunYellow(PixelAt(window->List(), placeholder.x, placeholder.y)));
    ::DeleteFileW(medium.c_str());
}

namespace {

// The download window as the program shows it, notices included.
class CNoticeWindow : public CQDHelperDirectDlg {
public:
    // Only makes ShowNotice callable from the test.
    CNoticeWindow() : CQDHelperDirectDlg(L"", nullptr) {}
    using CQDHelperDirectDlg::ShowNotice;
};

// The browser the shell would start for web pages: here it writes the
// address it was given into a file.
class CRecordingBrowser {
public:
    explicit CRecordingBrowser(const std::wstring& output) : m_output(output)
    {
        // Under this key .html names the qdmtest.html class, whose open command echoes the address
        // (%1) into output; RegOverridePredefKey then makes HKEY_CLASSES_ROOT in this process mean
        // this key, so the shell finds that command for web pages.
        m_classes.Create(HKEY_CURRENT_USER, L"Software\\QuorvaTestClasses", KEY_ALL_ACCESS);
        CRegKey html, command;
        html.Create(m_classes.Get(), L".html", KEY_ALL_ACCESS);
        html.WriteString(L"", L"qdmtest.html");
        command.Create(m_classes.Get(), L"qdmtest.html\\shell\\open\\command", KEY_ALL_ACCESS);
        command.WriteString(L"", L"cmd.exe /c echo %1> \"" + output + L"\"");
        ::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes.Get());
    }
    // Restores the real classes root first, then closes and deletes the key.
    ~CRecordingBrowser()
    {
        ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        m_classes.Close();
        CRegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\QuorvaTestClasses");
    }

private:
    std::wstring m_output;
    CRegKey m_classes;
};

} // namespace

// Help on a notice (F1, or its Help button where the system's message box
// has one that works: Wine's does not) closes it and opens the page.
TEST_F(EngineTest, HelpOnANoticeClosesItAndOpensTheHelpPageInTheBrowser)
{
    const std::wstring output = downloads / L"browser.txt";
    CRecordingBrowser browser(output);
    CNoticeWindow notices;
    ASSERT_NE(nullptr, notices.Create(IDD_DOWNLOAD_WINDOW, nullptr));
    bool asked = false;
    // ShowNotice blocks this thread until its box closes, so another thread acts as the user:
    // every 50 ms, up to 200 tries, it looks for a dialog-class window (#32770) of this process
    // and sends it WM_HELP for IDHELP, which the box's own message loop handles.
    std::thread user([&] {
        for (int tries = 0; tries < 200 && !asked; ++tries) {
            ::Sleep(50);
            if (HWND box = FindProcessWindow(::GetCurrentProcessId(), L"#32770", true)) {
                HELPINFO help = {sizeof(help), HELPINFO_WINDOW, IDHELP, box, 0, {0, 0}};
                ::SendMessageW(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
                asked = true;
            }
        }
    });
    notices.ShowNotice(L"Title \"A\" has not been added to iTunes.", IDS_ERROR_HELP_URL);
    // Reached only after ShowNotice returned, that is, after the box closed.
    user.join();
    ASSERT_TRUE(asked);
    // The browser command runs in a process of its own; the test pumps until its file has content,
    // for up to 20 seconds.
    ASSERT_TRUE(PumpUntil([&] { return !ReadFileBytes(output).empty(); }, 20000));
    // echo writes the address followed by a line end, so only the file's beginning is compared.
    EXPECT_EQ(WideToUtf8(LoadResString(IDS_ERROR_HELP_URL)), ReadFileBytes(output).substr(0, 31));
    ::DestroyWindow(notices.Handle());
}
