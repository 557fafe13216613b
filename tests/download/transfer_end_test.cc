// How a transfer ends for the entry: what is kept when the server, the
// connection or the disk lets it down, and when a title is called done.
#include "tests/download/engine_fixture.h"

#include "app/resource_ids.h"
#include "app/settings.h"
#include "download/resume_record.h"
#include "download/window_messages.h"
#include "tests/support/dialog_answerer.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {


class TransferEndTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetSettingDword(L"", L"Retry Period", 1);
    }

    // Starts the title and lets it break off after `cut` bytes, so that a
    // partial file and its resume record are left behind.
    CDownloadEntry* StartAndCut(const std::wstring& productId, unsigned size, unsigned cut)
    {
        std::wstring path = Descriptor(productId, size);
        store.SetFault(productId, L"drop_after=" + std::to_wstring(cut) + L"&times=1");
        Engine().QueueDescriptor(path, true);
        EXPECT_TRUE(PumpUntil([&] { return RetryWaiting(Find(WideToUtf8(productId))); }));
        return Find(WideToUtf8(productId));
    }

    bool HasResumeRecord(const CDownloadEntry& entry)
    {
        CResumeRecord record;
        return ReadResumeRecord(entry.Record(), entry.PartialPath(), record);
    }
};

// A page or a refusal in place of the rest of a title keeps what arrived:
// the row waits for its retry, which continues the partial file.
TEST_F(TransferEndTest, AResumeAnsweredWithAnErrorKeepsThePartialFileAndTheRetryCompletesIt)
{
    struct Case {
        const wchar_t* product;
        const wchar_t* fault;
    } cases[] = {
        {L"K1", L"status=503&body=%3Cerror/%3E&content_type=application/xml"},
        {L"K2", L"status=503&error_page=Busy&content_type=text/html"},
        {L"K3", L"status=416&body=&content_range=bytes%20*/10"},
        {L"K4", L"range_shift=7"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        CDownloadEntry* entry = StartAndCut(c.product, 60000, 20000);
        ASSERT_NE(nullptr, entry);
        ASSERT_TRUE(PumpUntil([&] { return entry->IsRunning(); })) << "the retry did not start";
        store.SetFault(c.product, std::wstring(c.fault) + L"&times=1");
        ASSERT_TRUE(PumpUntil([&] { return Done(entry); }, 30000)) << WideToUtf8(c.fault);
        EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(c.product, L"mp332")) << WideToUtf8(c.fault);
        std::vector<std::string> requests = Requests(WideToUtf8(c.product));
        ASSERT_EQ(3u, requests.size()) << WideToUtf8(c.fault);
        EXPECT_EQ("bytes=20000-", CStoreSimClient::Field(requests[1], "range"));
        EXPECT_EQ("bytes=20000-", CStoreSimClient::Field(requests[2], "range"));
        EXPECT_FALSE(HasResumeRecord(*entry));
    }
    EXPECT_TRUE(window->notices.empty());
}

// A partial file that is already the whole title (the program stopped
// before renaming it) is finished by the server's 416.
TEST_F(TransferEndTest, AWholeTitleLeftInThePartialFileIsFinished)
{
    OpenWindow();
    CDownloadEntry* entry = StartAndCut(L"A1", 60000, 20000);
    ASSERT_NE(nullptr, entry);
    Send(UM_PAUSE_DOWNLOAD, entry);
    WriteFileBytes(entry->PartialPath(), store.Body(L"A1", L"mp332"));
    Send(UM_RESUME_DOWNLOAD, entry, 0);
    ASSERT_TRUE(PumpUntil([&] { return Done(entry); }));
    EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(L"A1", L"mp332"));
    EXPECT_EQ("416", CStoreSimClient::Field(Requests("A1").back(), "status"));
}

// A player or a scanner holding the final name open keeps the title in its
// partial file, retrying, until the name is free.
TEST_F(TransferEndTest, ALockedFinalFileKeepsThePartialFileUntilItIsReleased)
{
    SetSettingDword(L"", L"Retry Count", 5);
    OpenWindow();
    std::wstring path = Descriptor(L"L1", 60000);
    std::wstring finalPath = downloads / L"TitleL1_mp332_reader.qa";
    WriteFileBytes(finalPath, "an older file of that name");
    CHandle locked(::CreateFileW(finalPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked) << ::GetLastError();
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return RetryWaiting(Find("L1")); }));
    CDownloadEntry* entry = Find("L1");
    EXPECT_FALSE(entry->Flags().processing);
    EXPECT_TRUE(FileBytes(entry->PartialPath()) == store.Body(L"L1", L"mp332"));
    EXPECT_TRUE(HasResumeRecord(*entry));
    EXPECT_NE(std::wstring::npos, entry->StatusText().find(L"trying again")) << WideToUtf8(entry->StatusText());

    locked.Close();
    ASSERT_TRUE(PumpUntil([&] { return Done(entry); }));
    EXPECT_TRUE(FileBytes(finalPath) == store.Body(L"L1", L"mp332"));
    EXPECT_FALSE(FileExists(entry->PartialPath()));
    EXPECT_FALSE(HasResumeRecord(*entry));
    EXPECT_TRUE(window->notices.empty());
}

// A body of the announced length that does not open as a title is no
// finished download: the row fails with Retry and says why.
TEST_F(TransferEndTest, ABodyThatIsNoTitleEndsInTheErrorStateNotCompleted)
{
    OpenWindow();
    std::wstring path = Descriptor(L"N1", 30000);
    store.Control(L"product", L"product_id=N1&codec=mp332&size=30000&raw=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Failed(Find("N1")) && !window->notices.empty(); }));
    CDownloadEntry* entry = Find("N1");
    EXPECT_FALSE(entry->Flags().downloaded);
    EXPECT_FALSE(entry->Flags().processing);
    EXPECT_EQ(L"The Quorva file is corrupted. Please download again.", entry->StatusText());
    EXPECT_EQ(std::vector<std::wstring>{L"The Quorva file is corrupted. Please download again."}, window->notices);
    EXPECT_FALSE(FileExists(entry->FinalPath()));
    EXPECT_FALSE(FileExists(entry->PartialPath()));
}

// Without a length, a stream that ends inside the title is a dropped
// connection: the rest is asked for, and the title completes.
TEST_F(TransferEndTest, AStreamWithoutALengthThatEndsEarlyIsResumed)
{
    OpenWindow();
    std::wstring path = Descriptor(L"S1", 30000);
    store.SetFault(L"S1", L"no_length=1&drop_after=1000&times=1");
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("S1")); }));
    EXPECT_TRUE(FileBytes(Find("S1")->FinalPath()) == store.Body(L"S1", L"mp332"));
    std::vector<std::string> requests = Requests("S1");
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("bytes=1000-", CStoreSimClient::Field(requests[1], "range"));
}

// Titles whose names clean up alike never share a file, and a second
// account never takes over the first one's partial file.
TEST_F(TransferEndTest, TitlesWhoseNamesCollideGetFilesOfTheirOwn)
{
    OpenWindow();
    store.AddProduct(L"T1", L"mp332", 40000, 3);
    store.AddProduct(L"T2", L"mp332", 50000, 4);
    store.SetFault(L"T1", L"rate=100000");
    Engine().QueueDescriptor(WriteDescriptor(L"T1", "reader@one.example", "Same: Name"), true);
    Engine().QueueDescriptor(WriteDescriptor(L"T2", "reader@two.example", "Same Name"), true);
    Engine().QueueDescriptor(WriteDescriptor(L"T1", "reader@three.example", "Same Name!"), true);
    ASSERT_TRUE(PumpUntil([&] { return Engine().Entries().size() == 3; }));
    store.Control(L"clear", L"product_id=T1");
    ASSERT_TRUE(PumpUntil([&] {
        for (CDownloadEntry* entry : Engine().Entries()) {
            if (!Done(entry))
                return false;
        }
        return true;
    }, 60000));
    std::vector<std::wstring> names;
    for (CDownloadEntry* entry : Engine().Entries()) {
        names.push_back(entry->FinalPath());
        EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(Utf8ToWide(entry->ProductId()), L"mp332"))
            << WideToUtf8(entry->FinalPath());
    }
    std::vector<std::wstring> expected = {downloads / L"SameName_mp332_reader_3.qa",
                                          downloads / L"SameName_mp332_reader_2.qa",
                                          downloads / L"SameName_mp332_reader.qa"};
    EXPECT_EQ(expected, names);
}

} // namespace
