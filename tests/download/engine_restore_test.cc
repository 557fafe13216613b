// The saved list at start-up when not everything can come back, and files
// handed to the window that are no descriptors.
#include "tests/download/engine_fixture.h"

#include "app/settings.h"
#include "download/download_persistence.h"
#include "download/window_messages.h"
#include "tests/support/dialog_answerer.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {

std::wstring DownloadsKey() { return std::wstring(kSettingsKeyPath) + kDownloadsSubPath; }

// The saved sub-keys' names.
std::vector<std::wstring> SavedKeys()
{
    std::vector<std::wstring> names;
    CRegKey downloads;
    if (downloads.Open(HKEY_CURRENT_USER, DownloadsKey(), KEY_READ) == ERROR_SUCCESS)
        downloads.EnumSubKeyNames(names);
    return names;
}

bool HasKeyOf(const std::wstring& productId)
{
    for (const std::wstring& name : SavedKeys()) {
        if (TitleOfKeyName(name) == productId + L"_mp332_reader@example.com")
            return true;
    }
    return false;
}

class EngineRestoreTest : public EngineTest {
protected:
    void UseDownloadFolder(const std::wstring& folder)
    {
        CRegKey machine;
        ASSERT_EQ(ERROR_SUCCESS, machine.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorva", KEY_ALL_ACCESS));
        machine.WriteString(L"QuorvaProgramsDir", folder);
    }
};

// The disk of the download folder is unplugged: no folder dialog at
// start-up, the entry comes back failed with Retry, and its sub-key stays.
TEST_F(EngineRestoreTest, AMissingDownloadFolderAsksNothingAndKeepsTheEntry)
{
    std::wstring disk = downloads / L"disk";
    ASSERT_TRUE(CreateFolderPath(disk));
    UseDownloadFolder(disk);
    OpenWindow();
    Engine().ImportDescriptor(Descriptor(L"R1", 6000), false, true);
    CloseWindow();

    std::wstring away = downloads / L"unplugged";
    ASSERT_TRUE(::MoveFileW(disk.c_str(), away.c_str()));
    {
        CDialogAnswerer folderDialog(IDCANCEL, 3000);
        OpenWindow();
        EXPECT_FALSE(folderDialog.Join()) << "a dialog was shown: " << WideToUtf8(folderDialog.Caption());
    }
    CDownloadEntry* entry = Find("R1");
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(Failed(entry));
    EXPECT_NE(std::wstring::npos, entry->StatusText().find(WithTrailingBackslash(disk)));
    EXPECT_TRUE(HasKeyOf(L"R1"));

    // The disk is back: Retry downloads into it.
    ASSERT_TRUE(::MoveFileW(away.c_str(), disk.c_str()));
    Send(UM_RESUME_DOWNLOAD, entry);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("R1")); }));
    EXPECT_TRUE(FileBytes(Find("R1")->FinalPath()) == store.Body(L"R1", L"mp332"));
}

// A descriptor that cannot be read now (a network drive, a lock) keeps its
// entry's sub-key through the saves of this run; the entry is back once
// the file reads again.
TEST_F(EngineRestoreTest, AnUnreadableDescriptorKeepsItsKeyUntilItReadsAgain)
{
    OpenWindow();
    Engine().ImportDescriptor(Descriptor(L"R2", 6000), false, true);
    Engine().ImportDescriptor(Descriptor(L"R3", 6000), false, true);
    std::wstring descriptor = Find("R2")->DescriptorPath();
    CloseWindow();

    std::wstring hidden = descriptor + L".away";
    ASSERT_TRUE(::MoveFileW(descriptor.c_str(), hidden.c_str()));
    OpenWindow();
    EXPECT_EQ(nullptr, Find("R2"));
    ASSERT_NE(nullptr, Find("R3"));
    Engine().ImportDescriptor(Descriptor(L"R4", 6000), false, true);
    CloseWindow();
    EXPECT_TRUE(HasKeyOf(L"R2"));

    ASSERT_TRUE(::MoveFileW(hidden.c_str(), descriptor.c_str()));
    OpenWindow();
    EXPECT_NE(nullptr, Find("R2"));
    EXPECT_NE(nullptr, Find("R3"));
    EXPECT_NE(nullptr, Find("R4"));
}

// An interrupted save can leave one title under two indexes: the first
// comes back, once.
TEST_F(EngineRestoreTest, DuplicateSubKeysBringTheTitleBackOnce)
{
    OpenWindow();
    Engine().ImportDescriptor(Descriptor(L"R5", 6000), false, true);
    Engine().ImportDescriptor(Descriptor(L"R6", 6000), false, true);
    std::wstring descriptor = Find("R5")->DescriptorPath();
    CloseWindow();
    CRegKey copy;
    ASSERT_EQ(ERROR_SUCCESS,
              copy.Create(HKEY_CURRENT_USER, DownloadsKey() + L"\\3_R5_mp332_reader@example.com", KEY_ALL_ACCESS));
    copy.WriteString(L"QDH File", descriptor);
    copy.WriteDword(L"Cancel", 1);

    OpenWindow();
    ASSERT_EQ(2u, Engine().Entries().size());
    EXPECT_EQ("R6", Engine().Entries()[0]->ProductId());
    EXPECT_EQ("R5", Engine().Entries()[1]->ProductId());
    EXPECT_FALSE(Find("R5")->Flags().cancelled);
}

// Files handed over that name no title are shown as such and left exactly
// as they were; a real descriptor is read, and our own copy of it is what
// the entry keeps.
TEST_F(EngineRestoreTest, OnlyDescriptorsAreTreatedAsDescriptors)
{
    OpenWindow();
    const std::string assemble = "&assemble_url=" + WideToUtf8(store.BaseUrl()) + "/cgi-bin/qw_assemble_title.pl";
    const std::vector<std::string> notDescriptors = {
        "Dear diary, today I bought a book.",
        "&&&",
        "user_id=reader&codec=mp332" + assemble,
        "product_id=N1&codec=mp332" + assemble,
        "product_id=N1&user_id=reader" + assemble,
        "product_id=N1&user_id=reader&codec=mp332",
        "title100000=x",
        "product_id2147483647=",
    };
    for (size_t i = 0; i < notDescriptors.size(); ++i) {
        std::wstring path = descriptors / (L"other" + std::to_wstring(i) + L".qdh");
        WriteFileBytes(path, notDescriptors[i]);
        size_t noticesBefore = window->notices.size();
        Engine().QueueDescriptor(path, true);
        ASSERT_TRUE(PumpUntil([&] { return window->notices.size() > noticesBefore; }, 10000)) << notDescriptors[i];
        EXPECT_NE(std::wstring::npos, window->notices.back().find(path)) << notDescriptors[i];
        EXPECT_EQ(notDescriptors[i], FileBytes(path));
        EXPECT_TRUE(Engine().Entries().empty()) << notDescriptors[i];
    }

    std::wstring real = Descriptor(L"N2", 6000);
    std::string bytes = FileBytes(real);
    Engine().QueueDescriptor(real, true);
    ASSERT_TRUE(PumpUntil([&] { return Done(Find("N2")); }));
    EXPECT_EQ(bytes, FileBytes(real));
    EXPECT_FALSE(IsSamePath(real, Find("N2")->DescriptorPath()));
    EXPECT_EQ(bytes, FileBytes(Find("N2")->DescriptorPath()));
}

} // namespace
