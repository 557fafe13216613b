// The engine under stress: entries that something still uses are never
// freed, post-download work stays one title at a time, and the user's
// actions win over what the workers report later.
#include "tests/download/engine_fixture.h"

#include "app/resource_ids.h"
#include "app/settings.h"
#include "download/cover_images.h"
#include "download/window_messages.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <thread>

namespace {

// A title whose post-download work waits for a slow content host (its
// cover images): the entry stays "processing" for several seconds.
class EngineLifetimeTest : public EngineTest {
protected:
    std::wstring StalledTitle(const std::wstring& productId)
    {
        std::wstring path = Descriptor(productId, 6000);
        store.Control(L"cover", L"product_id=" + productId + L"&kind=slow");
        return path;
    }
    bool Processing(const std::string& productId)
    {
        CDownloadEntry* entry = Find(productId);
        return entry && entry->Flags().processing;
    }
    size_t Count(const std::string& productId)
    {
        size_t count = 0;
        for (CDownloadEntry* entry : Engine().Entries())
            count += entry->ProductId() == productId ? 1 : 0;
        return count;
    }
    // Handles every message for a while, as a modal message box would.
    void HandleMessagesFor(DWORD milliseconds) { PumpUntil([] { return false; }, milliseconds); }
};

TEST_F(EngineLifetimeTest, TheSameDescriptorOpenedAgainWhileItsTitleIsProcessedKeepsTheEntry)
{
    OpenWindow();
    std::wstring path = StalledTitle(L"L1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Processing("L1"); }));
    LPARAM id = Find("L1")->Id();

    Engine().QueueDescriptor(Find("L1")->DescriptorPath(), true);
    HandleMessagesFor(1000);
    ASSERT_EQ(1u, Count("L1"));
    EXPECT_EQ(id, Find("L1")->Id());
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("L1")); }));
    EXPECT_EQ(id, Find("L1")->Id());
}

TEST_F(EngineLifetimeTest, CancelAndClearAreRefusedWhileTheTitleIsProcessed)
{
    OpenWindow();
    Engine().QueueDescriptor(StalledTitle(L"L2"), true);
    ASSERT_TRUE(PumpUntil([&] { return Processing("L2"); }));
    CDownloadEntry* entry = Find("L2");

    Send(UM_CANCEL_DOWNLOAD, entry);
    Send(UM_PAUSE_DOWNLOAD, entry);
    Send(UM_CLEAR_DOWNLOAD, entry);
    EXPECT_TRUE(window->questions.empty());
    ASSERT_EQ(entry, Find("L2"));
    EXPECT_FALSE(entry->Flags().cancelled || entry->Flags().paused);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("L2")); }));
    EXPECT_TRUE(FileExists(entry->FinalPath()));
}

// A title finishes while the "are you sure" question is open: the answer
// Yes waits for its post-download work before any entry goes, and the
// title comes back completed.
TEST_F(EngineLifetimeTest, CloseAnsweredYesWhileATransferFinishesWaitsForItsProcessing)
{
    OpenWindow();
    std::wstring path = StalledTitle(L"L3");
    store.SetFault(L"L3", L"rate=8000&times=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Running(Find("L3")); }));
    bool finishedUnderTheQuestion = false;
    window->onQuestion = [&] { finishedUnderTheQuestion = PumpUntil([&] { return Processing("L3"); }); };
    CloseWindow();
    EXPECT_TRUE(finishedUnderTheQuestion);

    OpenWindow();
    ASSERT_NE(nullptr, Find("L3"));
    EXPECT_TRUE(Find("L3")->Flags().downloaded);
    EXPECT_TRUE(FileBytes(Find("L3")->FinalPath()) == store.Body(L"L3", L"mp332"));
}

// The store takes its time to prepare the title; the user cancels, clicks
// Clear while the question is open and again while the cancel waits for
// the connection. The entry goes once the cancel is over, its file with it.
TEST_F(EngineLifetimeTest, ClearDuringACancelOfASlowPreparingAnswerRemovesTheEntryAfterTheCancel)
{
    OpenWindow();
    std::wstring path = Descriptor(L"L4", 6000);
    store.SetFault(L"L4", L"delay=3");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Running(Find("L4")); }));
    CDownloadEntry* entry = Find("L4");
    LPARAM id = entry->Id();
    std::wstring partial = entry->PartialPath();
    HWND handle = window->Handle();
    window->onQuestion = [&] {
        ::PostMessageW(handle, UM_CLEAR_DOWNLOAD, 0, id);
        HandleMessagesFor(300);
    };
    std::thread clicker([&] {
        ::Sleep(600);
        ::PostMessageW(handle, UM_CLEAR_DOWNLOAD, 0, id);
    });
    Send(UM_CANCEL_DOWNLOAD, entry);
    clicker.join();
    HandleMessagesFor(500);
    EXPECT_EQ(nullptr, Find("L4"));
    EXPECT_FALSE(FileExists(partial));
}

// Two titles finish at once: their post-download work runs one after the
// other, in the order they finished, by one worker.
TEST_F(EngineLifetimeTest, PostDownloadWorkRunsOneTitleAtATime)
{
    SetSettingDword(L"", L"Max Downloads", 2);
    OpenWindow();
    Engine().QueueDescriptor(StalledTitle(L"L5"), true);
    Engine().QueueDescriptor(StalledTitle(L"L6"), true);
    ASSERT_TRUE(PumpUntil([&] { return Processing("L5") && Processing("L6"); }));
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("L5")) || Done(Find("L6")); }));
    EXPECT_FALSE(Done(Find("L5")) && Done(Find("L6")));
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("L5")) && Done(Find("L6")); }));
    // One title's images were fetched after the other's, never interleaved.
    std::vector<std::string> covers;
    for (const std::string& line : store.Journal()) {
        if (line.find("/quorvawords/content/") != std::string::npos)
            covers.push_back(line.find("/L5/") != std::string::npos ? "L5" : "L6");
    }
    ASSERT_GE(covers.size(), 4u);
    size_t switches = 0;
    for (size_t i = 1; i < covers.size(); ++i)
        switches += covers[i] != covers[i - 1] ? 1 : 0;
    EXPECT_EQ(1u, switches);
}

// A pause during the wait for an automatic retry, or while the store is
// still preparing an answer that then fails, stays a pause.
TEST_F(EngineLifetimeTest, PauseDuringTheRetryWaitOrTheConnectionStaysPaused)
{
    SetSettingDword(L"", L"Retry Period", 1);
    OpenWindow();
    std::wstring waiting = Descriptor(L"L7", 6000);
    store.SetFault(L"L7", L"status=500&body=&content_type=application/octet-stream&times=1");
    Engine().QueueDescriptor(waiting, true);
    ASSERT_TRUE(PumpUntil([&] { return RetryWaiting(Find("L7")); }));
    Send(UM_PAUSE_DOWNLOAD, Find("L7"));

    std::wstring connecting = Descriptor(L"L8", 6000);
    store.SetFault(L"L8", L"delay=2&status=500&body=&content_type=application/octet-stream");
    Engine().QueueDescriptor(connecting, true);
    ASSERT_TRUE(PumpUntil([&] { return Running(Find("L8")); }));
    Send(UM_PAUSE_DOWNLOAD, Find("L8"));

    HandleMessagesFor(3000);
    for (const char* product : {"L7", "L8"}) {
        CDownloadEntry* entry = Find(product);
        EXPECT_FALSE(entry->IsRunning()) << product;
        EXPECT_TRUE(entry->Flags().paused) << product;
        EXPECT_FALSE(entry->Flags().error) << product;
        EXPECT_EQ(1u, Requests(product).size()) << product;
    }
}

TEST_F(EngineLifetimeTest, AResumeOfARunningEntryLeavesItRunning)
{
    SetSettingDword(L"", L"Max Downloads", 1);
    OpenWindow();
    std::wstring path = Descriptor(L"L9", 600000);
    store.SetFault(L"L9", L"rate=100000&times=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Running(Find("L9")); }));
    Send(UM_RESUME_DOWNLOAD, Find("L9"));
    Send(UM_RESUME_DOWNLOAD, Find("L9"), 1);
    EXPECT_TRUE(Find("L9")->IsRunning());
    EXPECT_FALSE(Find("L9")->Flags().waiting);
    Send(UM_PAUSE_DOWNLOAD, Find("L9"));
}

// Any process can post the window's messages: a number that is no entry's
// id, or a pointer where a path used to be, does nothing.
TEST_F(EngineLifetimeTest, MessagesFromOtherProcessesCarryNoPointers)
{
    OpenWindow();
    Engine().ImportDescriptor(Descriptor(L"L10", 6000), false, true);
    HWND handle = window->Handle();
    for (UINT message : std::vector<UINT>{UM_IMPORT_DESCRIPTOR, UM_SHOW_NOTICE, UM_CLEAR_DOWNLOAD, UM_CANCEL_DOWNLOAD,
                                          UM_TRANSFER_DONE, UM_POST_DOWNLOAD_FINISHED}) {
        ::PostMessageW(handle, message, 1, 0x12345678);
        ::PostMessageW(handle, message, 0, reinterpret_cast<LPARAM>(Find("L10")));
    }
    HandleMessagesFor(500);
    ASSERT_EQ(1u, Engine().Entries().size());
    EXPECT_TRUE(window->notices.empty());
    EXPECT_TRUE(window->questions.empty());
}

TEST_F(EngineLifetimeTest, ClearTakesTheTitlesCoverImagesAlong)
{
    OpenWindow();
    Engine().QueueDescriptor(Descriptor(L"L11", 6000), true);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("L11")); }));
    std::wstring medium = CoverImagePath("L11", L"med_image.jpg");
    ASSERT_TRUE(FileExists(medium));
    Send(UM_CLEAR_DOWNLOAD, Find("L11"));
    EXPECT_EQ(nullptr, Find("L11"));
    EXPECT_FALSE(FileExists(medium));
    EXPECT_FALSE(FileExists(CoverImagePath("L11", L"lg_image.jpg")));
}

} // namespace
