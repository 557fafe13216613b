#include "tests/download/engine_fixture.h"

#include "app/settings.h"
#include "download/download_persistence.h"
#include "download/window_messages.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <algorithm>
#include <ctime>

namespace {

const wchar_t kDownloadsKey[] = L"Software\\Quorva\\DownloruZezizo\\Downloads";

// Twelve entries, saved with indexes 1 to 12: the registry enumerates 10, 11
// and 12 between 1 and 2, yet each comes back with its own state.
TEST_F(EngineTest, TwelveEntriesComeBackWithTheirOwnStates)
{
    OpenWindow();
    for (int i = 1; i <= 12; ++i) {
        std::wstring product = L"S" + std::to_wstring(i);
        Engine().ImportDescriptor(Descriptor(product, 1000), false, true);
    }
    ASSERT_EQ(12u, Engine().Entries().size());
    // Give every third entry an error, every fourth a cancel.
    for (CDownloadEntry* entry : Engine().Entries()) {
        int number = std::stoi(entry->ProductId().substr(1));
        CDownloadEntry::CFlags flags;
        flags.error = number % 3 == 0;
        flags.cancelled = number % 4 == 0;
        entry->RestoreFlags(flags);
        entry->RestoreStatusText(L"status of " + Utf8ToWide(entry->ProductId()));
    }
    CloseWindow();

    std::vector<std::wstring> names;
    CRegKey downloads;
    ASSERT_EQ(ERROR_SUCCESS, downloads.Open(HKEY_CURRENT_USER, kDownloadsKey, KEY_READ));
    downloads.EnumSubKeyNames(names);
    EXPECT_EQ(12u, names.size());

    OpenWindow();
    ASSERT_EQ(12u, Engine().Entries().size());
    for (CDownloadEntry* entry : Engine().Entries()) {
        int number = std::stoi(entry->ProductId().substr(1));
        CDownloadEntry::CFlags flags = entry->Flags();
        EXPECT_EQ(number % 3 == 0, flags.error) << number;
        EXPECT_EQ(number % 4 == 0, flags.cancelled) << number;
        // Neither failed nor cancelled: it was waiting, and comes back paused.
        EXPECT_EQ(true, flags.paused || flags.error || flags.cancelled) << number;
        EXPECT_EQ(L"status of " + Utf8ToWide(entry->ProductId()), entry->StatusText());
    }
    // In their saved order, also past nine: the last imported on top.
    std::vector<std::string> order, expected;
    for (CDownloadEntry* entry : Engine().Entries())
        order.push_back(entry->ProductId());
    for (int i = 12; i >= 1; --i)
        expected.push_back("S" + std::to_string(i));
    EXPECT_EQ(expected, order);
}

TEST_F(EngineTest, ACompletedEntryComesBackWithItsTimeStatusAndActions)
{
    OpenWindow();
    Engine().QueueDescriptor(Descriptor(L"K1", 20000), true);
    ASSERT_TRUE(PumpUntil([&] { return Find("K1") && Find("K1")->Flags().downloaded; }));
    int64_t completed = Find("K1")->DownloadTime();
    std::wstring finalPath = Find("K1")->FinalPath();
    EXPECT_GT(completed, static_cast<int64_t>(std::time(nullptr)) - 600);
    CloseWindow();

    OpenWindow();
    CDownloadEntry* entry = Find("K1");
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->Flags().downloaded);
    EXPECT_FALSE(entry->Flags().paused);
    EXPECT_EQ(completed, entry->DownloadTime());
    EXPECT_EQ(L"Completed", entry->StatusText());
    EXPECT_EQ(finalPath, entry->FinalPath());
    EXPECT_EQ(100u, entry->Progress().percentCompleted);
}

// Closing the window keeps what a running transfer had downloaded: it comes
// back paused and resumes from its partial file.
TEST_F(EngineTest, ARunningEntryComesBackPausedAndResumesFromItsPartialFile)
{
    OpenWindow();
    Engine().QueueDescriptor(Descriptor(L"M1", 800000), true);
    store.SetFault(L"M1", L"rate=300000&times=1");
    ASSERT_TRUE(PumpUntil([&] { return Find("M1") && Find("M1")->Progress().bytesDownloaded > 100000; }));
    std::wstring partialPath = Find("M1")->PartialPath();
    CloseWindow();
    size_t kept = FileBytes(partialPath).size();
    EXPECT_GT(kept, 100000u) << "the partial file was thrown away";

    OpenWindow();
    CDownloadEntry* entry = Find("M1");
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->Flags().paused);
    EXPECT_FALSE(entry->IsRunning());
    Send(UM_RESUME_DOWNLOAD, entry, 0);
    ASSERT_TRUE(PumpUntil([&] { return entry->Flags().downloaded; }));
    EXPECT_TRUE(FileBytes(entry->FinalPath()) == store.Body(L"M1", L"mp332"));
    bool resumed = false;
    for (const std::string& request : Requests("M1"))
        resumed = resumed || CStoreSimClient::Field(request, "range") == "bytes=" + std::to_string(kept) + "-";
    EXPECT_TRUE(resumed) << "not resumed from byte " << kept;
}

// Each title of a descriptor keeps a descriptor file of its own, so that
// every title of it comes back after a restart.
TEST_F(EngineTest, EveryTitleOfASeveralTitleDescriptorComesBack)
{
    store.AddProduct(L"T1", L"mp332", 6000, 1);
    store.AddProduct(L"T2", L"mp332", 6000, 2);
    std::string text = "user_id=reader&codec=mp332&assemble_url=" + WideToUtf8(store.BaseUrl()) +
                       "/cgi-bin/qw_assemble_title.pl&title=One&product_id=T1&title1=Two&product_id1=T2";
    std::wstring path = descriptors / L"two titles.qdh";
    WriteFileBytes(path, text);
    OpenWindow();
    Engine().QueueDescriptor(path, true);
    ASSERT_TRUE(PumpUntil([&] { return Find("T1") && Find("T2") && Find("T1")->Flags().downloaded &&
                                       Find("T2")->Flags().downloaded; }));
    EXPECT_NE(Find("T1")->DescriptorPath(), Find("T2")->DescriptorPath());
    CloseWindow();

    OpenWindow();
    ASSERT_NE(nullptr, Find("T1"));
    ASSERT_NE(nullptr, Find("T2"));
    EXPECT_TRUE(Find("T1")->Flags().downloaded);
    EXPECT_TRUE(Find("T2")->Flags().downloaded);
}

// The list is saved at every change, not only when the window closes: a
// process that is killed loses nothing but the last progress figures.
TEST_F(EngineTest, TheListIsSavedWhenItChanges)
{
    OpenWindow();
    Engine().QueueDescriptor(Descriptor(L"V1", 6000), true);
    ASSERT_TRUE(PumpUntil([&] { return Find("V1") && Find("V1")->Flags().downloaded; }));
    PumpUntil([] { return false; }, 300);
    CRegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              key.Open(HKEY_CURRENT_USER, std::wstring(kDownloadsKey) + L"\\1_V1_mp332_reader@example.com", KEY_READ));
    DWORD downloaded = 0;
    key.ReadDword(L"Downloaded", downloaded);
    EXPECT_EQ(1u, downloaded);
}

// A state change rewrites its entry's sub-key alone; a removal renumbers
// only the rows above it, so the bottom row stays 1 and the top the highest.
TEST_F(EngineTest, ASaveWritesOnlyTheSubKeysThatChanged)
{
    OpenWindow();
    for (const wchar_t* product : {L"W1", L"W2", L"W3"})
        Engine().ImportDescriptor(Descriptor(product, 6000), false, true);
    const std::wstring key = std::wstring(kDownloadsKey) + L"\\";
    const std::wstring user = L"_mp332_reader@example.com";
    for (const wchar_t* name : {L"1_W1", L"3_W3"}) {
        CRegKey untouched;
        ASSERT_EQ(ERROR_SUCCESS, untouched.Open(HKEY_CURRENT_USER, key + name + user, KEY_ALL_ACCESS));
        ASSERT_EQ(ERROR_SUCCESS, untouched.DeleteValue(L"Status"));
    }
    Find("W2")->RestoreStatusText(L"changed");
    Engine().SaveList();

    CRegKey changed;
    ASSERT_EQ(ERROR_SUCCESS, changed.Open(HKEY_CURRENT_USER, key + L"2_W2" + user, KEY_READ));
    std::wstring status;
    changed.ReadString(L"Status", status);
    EXPECT_EQ(L"changed", status);
    for (const wchar_t* name : {L"1_W1", L"3_W3"}) {
        CRegKey untouched;
        ASSERT_EQ(ERROR_SUCCESS, untouched.Open(HKEY_CURRENT_USER, key + name + user, KEY_READ));
        EXPECT_NE(ERROR_SUCCESS, untouched.ReadString(L"Status", status)) << WideToUtf8(name);
    }

    Send(UM_CLEAR_DOWNLOAD, Find("W1"));
    std::vector<std::wstring> names;
    CRegKey downloads;
    ASSERT_EQ(ERROR_SUCCESS, downloads.Open(HKEY_CURRENT_USER, kDownloadsKey, KEY_READ));
    downloads.EnumSubKeyNames(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"1_W2" + user, L"2_W3" + user}), names);
}

} // namespace
