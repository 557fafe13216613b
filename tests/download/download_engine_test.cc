/*
 * Drives the download engine through its window against the store simulator: how many transfers
 * run at once and which waiting entry starts next, automatic retries and the browser fallback,
 * pause, resume and cancel, server error pages, stale partial files, duplicate descriptors, retry
 * timers under full slots, and descriptor paths handed over by WM_COPYDATA. Each test sets its
 * settings before OpenWindow and shapes the simulator's answers per product with store.SetFault.
 * It then calls the engine or sends the window's messages, and pumps the real message loop with
 * PumpUntil until the entries reach the state it checks.
 */
#include "tests/download/engine_fixture.h"

#include <algorithm>

#include "app/resource_ids.h"
#include "app/settings.h"
#include "download/browser_fallback.h"
#include "download/window_messages.h"
#include "tests/support/dialog_answerer.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {

// Stands in for the user at the browser-fallback prompt.
class CScriptedFallback : public CBrowserFallbackPrompt {
public:
    // Install returns the prompt it replaces, so the destructor can put it back and the scripted
    // answer stays within this test's scope.
    explicit CScriptedFallback(INT_PTR answer) : m_answer(answer) { m_previous = Install(this); }
    ~CScriptedFallback() override { Install(m_previous); }
    INT_PTR Ask(HWND, bool& dontAskAgain) override
    {
        ++asked;
        // Reports "don't ask again" as unchecked.
        dontAskAgain = false;
        return m_answer;
    }
    // Records the address instead of opening a browser, so a test can check that declining opened
    // nothing.
    void OpenAddress(const std::wstring& address) override { opened.push_back(address); }
    int asked = 0;
    std::vector<std::wstring> opened;

private:
    INT_PTR m_answer;
    CBrowserFallbackPrompt* m_previous;
};


TEST_F(EngineTest, TwoOfFiveRunAndEachFreedSlotTakesTheTopmostWaiting)
{
    // Two slots for five titles: the rate fault slows every answer, so the first two are still
    // running when all five entries are listed, leaving three waiting.
    SetSettingDword(L"", L"Max Downloads", 2);
    OpenWindow();
    const wchar_t* products[] = {L"Q1", L"Q2", L"Q3", L"Q4", L"Q5"};
    for (const wchar_t* product : products) {
        std::wstring path = Descriptor(product, 120000);
        store.SetFault(product, L"rate=200000");
        Engine().QueueDescriptor(path, true);
    }
    ASSERT_TRUE(PumpUntil([&] { return Engine().Entries().size() == 5; }));
    EXPECT_EQ(2, Engine().RunningCount());
    int waiting = 0;
    for (CDownloadEntry* entry : Engine().Entries())
        waiting += entry->Flags().waiting ? 1 : 0;
    EXPECT_EQ(3, waiting);

    // The order in which the entries start, as the engine starts them.
    std::vector<std::string> order;
    ASSERT_TRUE(PumpUntil([&] {
        bool allDone = true;
        for (CDownloadEntry* entry : Engine().Entries()) {
            // An entry counts as started once it is running or already done, so a title that
            // finishes between two pumps is still recorded.
            bool started = entry->IsRunning() || Done(entry);
            if (started && std::find(order.begin(), order.end(), entry->ProductId()) == order.end())
                order.push_back(entry->ProductId());
            allDone = allDone && Done(entry);
        }
        return allDone;
    }, 60000));
    // The newest entry sits on top and goes first.
    ASSERT_EQ(5u, order.size());
    // The first two started are whichever took the slots; the three that waited must follow newest
    // first, Q5 then Q4 then Q3.
    EXPECT_EQ((std::vector<std::string>{"Q5", "Q4", "Q3"}),
              std::vector<std::string>(order.begin() + 2, order.end()));
    for (const wchar_t* product : products) {
        CDownloadEntry* entry = Find(WideToUtf8(product));
        EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(product, L"mp332"));
    }
}

TEST_F(EngineTest, AStoredZeroMeansTwoTransfers)
{
    // A stored limit of 0 is not taken literally: MaxDownloads reports 2 and two of the three
    // titles run.
    SetSettingDword(L"", L"Max Downloads", 0);
    OpenWindow();
    for (const wchar_t* product : {L"Z1", L"Z2", L"Z3"}) {
        std::wstring path = Descriptor(product, 200000);
        store.SetFault(product, L"rate=100000");
        Engine().QueueDescriptor(path, true);
    }
    ASSERT_TRUE(PumpUntil([&] { return Engine().Entries().size() == 3; }));
    EXPECT_EQ(2, Engine().RunningCount());
    EXPECT_EQ(2u, Engine().MaxDownloads());
}

TEST_F(EngineTest, AutomaticRetriesStopAtMaxAutoDownloadsThenTheBrowserIsOffered)
{
    SetSettingDword(L"", L"Retry Count", 5);
    // Max Auto Downloads 3 is lower than Retry Count 5, so the automatic retries run out first;
    // Retry Period 0 lets each retry follow at once.
    SetSettingDword(L"", L"Max Auto Downloads", 3);
    SetSettingDword(L"", L"Retry Period", 0);
    // Declines the browser fallback, so no address may be opened.
    CScriptedFallback user(IDCANCEL);
    OpenWindow();
    std::wstring path = Descriptor(L"R1", 5000);
    store.SetFault(L"R1", L"status=500&body=&content_type=application/octet-stream");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Failed(Find("R1")) && user.asked == 1; }, 30000));
    // 1 first attempt + 3 automatic retries = 4 requests, then the prompt is shown once.
    EXPECT_EQ(4u, Requests("R1").size()) << "one attempt and three automatic retries";
    EXPECT_EQ(3, Find("R1")->AutoRetriesUsed());
    EXPECT_TRUE(user.opened.empty());
}

TEST_F(EngineTest, DataBetweenFailuresResetsTheStreakButNotTheRetriesUsed)
{
    SetSettingDword(L"", L"Retry Count", 2);
    SetSettingDword(L"", L"Max Auto Downloads", 4);
    SetSettingDword(L"", L"Retry Period", 0);
    OpenWindow();
    std::wstring path = Descriptor(L"D1", 400000);
    // Every answer breaks off after some data: progress each time.
    store.SetFault(L"D1", L"drop_after=30000");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Failed(Find("D1")) && !window->notices.empty(); }, 60000));
    EXPECT_EQ((std::vector<std::wstring>{L"Connection interrupted. Please select Retry to resume your download."}),
              window->notices);
    // The streak never reached the retry count of 2: the four automatic retries ran out.
    EXPECT_EQ(5u, Requests("D1").size());
    // Each of the 5 requests adds 30000 bytes to the same partial file: 5 × 30000 = 150000.
    EXPECT_EQ(150000u, FileBytes(Find("D1")->PartialPath()).size());
}

TEST_F(EngineTest, PauseAndResumeContinueFromThePartialFile)
{
    OpenWindow();
    std::wstring path = Descriptor(L"P1", 600000);
    store.SetFault(L"P1", L"rate=300000&times=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Find("P1") && Find("P1")->Progress().bytesDownloaded > 100000; }));
    CDownloadEntry* entry = Find("P1");
    // Send uses SendMessage, so the pause is fully handled when it returns and the state can be
    // checked without pumping.
    Send(UM_PAUSE_DOWNLOAD, entry);
    EXPECT_FALSE(entry->IsRunning());
    EXPECT_TRUE(entry->Flags().paused);
    EXPECT_EQ(L"Downloading paused", entry->StatusText());
    size_t partial = FileBytes(entry->PartialPath()).size();
    EXPECT_GT(partial, 0u);

    Send(UM_RESUME_DOWNLOAD, entry, 0);
    ASSERT_TRUE(PumpUntil([&] { return Done(entry); }));
    EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(L"P1", L"mp332"));
    // The broken-off first answer reaches the journal when the server notices.
    std::vector<std::string> requests;
    PumpUntil([&] { return (requests = Requests("P1")).size() == 2; }, 10000);
    ASSERT_EQ(2u, requests.size());
    // The journal logs a request when the server notices it, so the broken-off first request may
    // come second; the swap puts the ranged one first.
    if (CStoreSimClient::Field(requests[0], "range").empty())
        std::swap(requests[0], requests[1]);
    // The resume asks for the bytes past the partial file; with 150000 bytes kept, the header is
    // "bytes=150000-".
    EXPECT_EQ("bytes=" + std::to_string(partial) + "-", CStoreSimClient::Field(requests[0], "range"));
}

TEST_F(EngineTest, CancelDeletesThePartialFile)
{
    OpenWindow();
    std::wstring path = Descriptor(L"C1", 600000);
    store.SetFault(L"C1", L"rate=200000");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Find("C1") && Find("C1")->Progress().bytesDownloaded > 50000; }));
    CDownloadEntry* entry = Find("C1");
    Send(UM_CANCEL_DOWNLOAD, entry);
    // Cancel asks exactly one question, which the scripted window answers yes.
    EXPECT_EQ((std::vector<UINT>{IDS_CONFIRM_CANCEL}), window->questions);
    EXPECT_TRUE(entry->Flags().cancelled);
    EXPECT_FALSE(FileExists(entry->PartialPath()));
    // The deleted partial file also resets the progress to zero.
    EXPECT_EQ(0u, entry->Progress().bytesDownloaded);
}

TEST_F(EngineTest, AServerErrorPageDeletesThePartialFileAndTheResumeRecord)
{
    OpenWindow();
    std::wstring path = Descriptor(L"E1", 5000);
    store.SetFault(L"E1", L"status=404&error_page=Order%20expired&content_type=text/html");
    // Answers the error message box on another thread; Join waits until it has been answered.
    CDialogAnswerer user(IDOK);
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Failed(Find("E1")); }));
    ASSERT_TRUE(user.Join());
    EXPECT_TRUE(user.HasControlText(
        L"There was an error downloading your Quorva content. Please try again.\nOrder expired"));
    EXPECT_FALSE(FileExists(Find("E1")->PartialPath()));
    // The resume record is the sub-key named by product, codec and user.
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\Quorva\\DownloruZezizo\\E1_mp332_reader@example.com"));
}

// U1's partial file was saved for another URL, so it must start over without a range; U2's partial
// path is a folder, which must go so the file can be written.
TEST_F(EngineTest, APartialFileOfAnotherUrlIsNotResumedAndAFolderInItsPlaceGoes)
{
    OpenWindow();
    std::wstring first = Descriptor(L"U1", 50000);
    std::wstring second = Descriptor(L"U2", 50000);
    std::wstring partial1 = downloads / L"TitleU1_mp332_reader.partial";
    std::wstring partial2 = downloads / L"TitleU2_mp332_reader.partial";
    WriteFileBytes(partial1, std::string(20000, 'x'));
    SetSettingString(L"\\U1_mp332", L"URL", L"http://elsewhere/other.pl");
    SetSettingString(L"\\U1_mp332", L"LocalPath", partial1);
    ASSERT_TRUE(::CreateDirectoryW(partial2.c_str(), nullptr));

    Engine().QueueDescriptor(first, true);
    Engine().QueueDescriptor(second, true);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("U1")) && Done(Find("U2")); }));
    EXPECT_TRUE(FileBytes(Find("U1")->FinalPath()) == store.Body(L"U1", L"mp332"));
    EXPECT_TRUE(FileBytes(Find("U2")->FinalPath()) == store.Body(L"U2", L"mp332"));
    EXPECT_EQ("", CStoreSimClient::Field(Requests("U1").at(0), "range"));
}

TEST_F(EngineTest, ADuplicateIsSkippedWhileRunningAndReplacedAfter)
{
    OpenWindow();
    std::wstring path = Descriptor(L"W1", 300000);
    store.SetFault(L"W1", L"rate=200000&times=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Running(Find("W1")); }));
    std::wstring again = Descriptor(L"W1", 300000);
    store.SetFault(L"W1", L"rate=200000&times=1");
    Engine().QueueDescriptor(again, true);
    // Only lets the queued descriptor be handled for half a second; the condition never holds.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(1u, Engine().Entries().size());

    ASSERT_TRUE(PumpUntil([&] { return Done(Find("W1")); }));
    // The skipped duplicate sent no request of its own.
    EXPECT_EQ(1u, Requests("W1").size());
    Engine().QueueDescriptor(Descriptor(L"W1", 300000), true);
    ASSERT_TRUE(PumpUntil([&] { return Requests("W1").size() == 2 && Done(Find("W1")); }));
    // After completion a new descriptor for the same product replaces the entry instead of adding
    // a second one.
    EXPECT_EQ(1u, Engine().Entries().size());
}

TEST_F(EngineTest, ARetryTimerThatFiresWhileBothSlotsAreBusyQueuesTheEntry)
{
    SetSettingDword(L"", L"Retry Period", 1);
    OpenWindow();
    std::wstring failing = Descriptor(L"F1", 20000);
    // F1 fails once and waits one retry period, during which F2 and F3 take both slots.
    store.SetFault(L"F1", L"status=500&body=&content_type=application/octet-stream&times=1");
    Engine().QueueDescriptor(failing, true);
    ASSERT_TRUE(PumpUntil([&] { return Find("F1") && Find("F1")->Flags().error; }));
    // Both slots fill before the retry timer runs out.
    for (const wchar_t* product : {L"F2", L"F3"}) {
        std::wstring path = Descriptor(product, 600000);
        store.SetFault(product, L"rate=300000");
        Engine().QueueDescriptor(path, true);
    }
    // When the retry timer fires with no free slot, F1 waits instead of running as a third
    // transfer.
    ASSERT_TRUE(PumpUntil([&] { return Find("F1")->Flags().waiting; }, 10000))
        << "the retry did not wait for a slot";
    EXPECT_EQ(2, Engine().RunningCount());
    EXPECT_FALSE(Find("F1")->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return Find("F1")->Flags().downloaded; }, 30000));
    EXPECT_TRUE(FileBytes(Find("F1")->FinalPath()) == store.Body(L"F1", L"mp332"));
}

// The hand-over text ends where cbData says, whatever follows in memory.
TEST_F(EngineTest, ACopyDataPathIsBoundedByItsSize)
{
    OpenWindow();
    std::wstring path = Descriptor(L"H1", 6000);
    std::wstring padded = path + L"GARBAGE-WITHOUT-TERMINATOR";
    // cbData counts bytes, path.size() × 2, and stops before the padding that follows with no
    // terminator; dwData 9 marks a descriptor path.
    COPYDATASTRUCT data = {9, static_cast<DWORD>(path.size() * sizeof(wchar_t)), &padded[0]};
    EXPECT_EQ(TRUE, ::SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    ASSERT_TRUE(PumpUntil([&] { return Find("H1") && Find("H1")->Flags().downloaded; }));

    COPYDATASTRUCT other = {1, static_cast<DWORD>(path.size() * sizeof(wchar_t)), &padded[0]};
    // Any other dwData is refused with FALSE.
    EXPECT_EQ(FALSE, ::SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)));
    // A zero-length path is refused too.
    COPYDATASTRUCT empty = {9, 0, &padded[0]};
    EXPECT_EQ(FALSE, ::SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)));
}

} // namespace
