// Titles written into QuorvaManager's content file while it is not running,
// read back with the structured-storage API as QuorvaManager reads them.
#include "tests/titles/quorva_manager_test_env.h"
#include "titles/import_session.h"
#include "titles/quorva_manager_classes.h"
#include "titles/quorva_manager_import.h"
#include "titles/quorva_manager_resource_ids.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/text.h"

#include <gtest/gtest.h>

namespace {

// The storage that MakeContentFile creates by default, and where titles land.
const wchar_t kInbox[] = L"Library Inbox";

// CContentTree paths join storage names with "/".
std::wstring ItemPath(const std::wstring& storage, const std::wstring& item) { return storage + L"/" + item; }

// The 16 raw bytes of a CLSID, which open the Audio stream.
std::string ClassBytes(const CLSID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof(id)); }

TEST(QuorvaManagerContentTest, AnItemHoldsEveryStreamOfTheTitle)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    EXPECT_TRUE(LastQuorvaManagerImportSucceeded());

    CContentTree tree = env.ReadContentFile();
    // The item storage is named after the product id.
    const std::wstring item = ItemPath(kInbox, L"BK_QUOR_000123");
    ASSERT_TRUE(tree.count(item));
    EXPECT_TRUE(tree[item].isStorage);
    EXPECT_TRUE(::IsEqualCLSID(kQuorvaManagerItemClass, tree[item].classId));
    // Each text stream is narrow text with one terminating zero. Time is durationMs 61999 cut to
    // whole seconds, and Size is the 1234-byte length of the title file.
    const struct {
        const wchar_t* stream;
        std::string text;
    } texts[] = {
        {L"Author", "Ada Marlow"},
        {L"Provider", "Quorva Audio"},
        {L"Copyright", "(c) 2004"},
        {L"Narrator", "Ben Hale"},
        {L"LongDescription", "A long description."},
        {L"ProductId", "BK_QUOR_000123"},
        {L"ShortTitle", "The Quiet Harbour"},
        {L"Title", "The Quiet Harbour: A Novel"},
        {L"UserAlias", "listener"},
        {L"Published date", "12-MAR-2004"},
        {L"Time", "61"},
        {L"Size", "1234"},
    };
    for (const auto& text : texts)
        EXPECT_EQ(text.text, StreamTextOf(tree[item + L"/" + text.stream])) << text.stream;
    // The cover art bytes are stored unchanged; the length 5 keeps the embedded zero byte in the
    // expected value.
    EXPECT_EQ(std::string("\xFF\xD8\xFF\x00\x42", 5), tree[item + L"/Icon"].bytes);
    // The Audio stream is the audio class id, the title path in the ANSI code page, and one zero
    // byte.
    EXPECT_EQ(ClassBytes(kQuorvaManagerAudioClass) + WideToAnsi(env.TitlePath()) + std::string(1, '\0'),
              tree[item + L"/Audio"].bytes);
    // 14 children: the twelve text streams above plus Icon and Audio.
    EXPECT_EQ(14u, env.ChildNames(tree, item).size());
    EXPECT_TRUE(env.LogHas(L"Importing into QM: file - \"" + env.TitlePath() + L"\". pParams - 0"));
    EXPECT_TRUE(env.LogHas(L"Import file " + env.TitlePath() + L" to content QRV file result 1"));
    EXPECT_TRUE(env.LogHas(L"pParams - 0: execution took "));
}

TEST(QuorvaManagerContentTest, ATitleWithoutCoverOrFileHasNoIconAndSizeZero)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    title.coverArt.clear();
    title.userAlias.clear();
    // A title file that does not exist still imports with result 1; only its size falls to zero.
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.Folder() + L"missing.qa", 0, title));

    CContentTree tree = env.ReadContentFile();
    const std::wstring item = ItemPath(kInbox, L"BK_QUOR_000123");
    EXPECT_FALSE(tree.count(item + L"/Icon"));
    EXPECT_EQ("0", StreamTextOf(tree[item + L"/Size"]));
    // An empty account still gets a UserAlias stream, holding only its terminating zero.
    EXPECT_EQ(std::string(1, '\0'), tree[item + L"/UserAlias"].bytes);
}

TEST(QuorvaManagerContentTest, TheSameTitleOfTheSameAccountIsWrittenOnce)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));

    title.userAlias = L"LISTENER";  // account names compare without case
    title.title = L"Changed";
    // The second import still returns 1, but the existing item is kept as it was, so the changed
    // title is not written.
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));

    CContentTree tree = env.ReadContentFile();
    EXPECT_EQ(std::vector<std::wstring>{L"BK_QUOR_000123"}, env.ChildNames(tree, kInbox));
    EXPECT_EQ("The Quiet Harbour: A Novel", StreamTextOf(tree[ItemPath(kInbox, L"BK_QUOR_000123/Title")]));
    EXPECT_TRUE(env.LogHas(L"Quorva program storage \"BK_QUOR_000123\" already exists in QM"));
    EXPECT_FALSE(env.LogHas(L"New storage name"));
}

TEST(QuorvaManagerContentTest, AnotherAccountGetsTheNextNumberedName)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    // Each further account gets the product id with "(n)" appended, counting from 1.
    for (const wchar_t* account : {L"first", L"second", L"third"}) {
        title.userAlias = account;
        EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title)) << account;
    }
    CContentTree tree = env.ReadContentFile();
    EXPECT_EQ((std::vector<std::wstring>{L"BK_QUOR_000123", L"BK_QUOR_000123(1)", L"BK_QUOR_000123(2)"}),
              env.ChildNames(tree, kInbox));
    EXPECT_EQ("second", StreamTextOf(tree[ItemPath(kInbox, L"BK_QUOR_000123(1)/UserAlias")]));
    EXPECT_TRUE(env.LogHas(L"New storage name \"BK_QUOR_000123(2)\" generated"));
}

TEST(QuorvaManagerContentTest, ALongProductIdOfAnotherAccountMeetsTheExistingItem)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    // Item names keep 27 characters, so the first import stores only kept. The second account's
    // name "kept(1)" is then cut back to 27 characters, which is kept again; creating it fails
    // with STG_E_FILEALREADYEXISTS, the import returns 0, and the first account's item stays.
    title.productId = "BK_QUOR_0001234567890123456789";  // 30 characters
    const std::wstring kept = L"BK_QUOR_0001234567890123456";
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));

    title.userAlias = L"someone else";
    EXPECT_EQ(0, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    EXPECT_FALSE(LastQuorvaManagerImportSucceeded());
    CContentTree tree = env.ReadContentFile();
    EXPECT_EQ(std::vector<std::wstring>{kept}, env.ChildNames(tree, kInbox));
    EXPECT_EQ("listener", StreamTextOf(tree[ItemPath(kInbox, kept + L"/UserAlias")]));
    EXPECT_TRUE(env.LogHas(L"New storage name \"" + kept + L"\" generated"));
    EXPECT_TRUE(env.LogHas(L"Failed to create new item storage \"" + kept + L"\". Error 0x80030050"));
    EXPECT_TRUE(env.LogHas(L"to content QRV file result 0"));
}

TEST(QuorvaManagerContentTest, ATwentyFiveCharacterProductIdKeepsPartOfItsNumber)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    // 25 characters plus "(1)" make 28, so the second account's item is cut to end in "(1".
    title.productId = "BK_QUOR_00012345678901234";  // 25 characters
    title.userAlias = L"first";
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    title.userAlias = L"second";
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    // "(1)" is free, but cut to 27 characters it names the second item again.
    title.userAlias = L"third";
    // The candidate "(1)" is checked against the stored names before the cut, finds no match, and
    // is then cut to the existing "(1" name, so the third import fails.
    EXPECT_EQ(0, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    CContentTree tree = env.ReadContentFile();
    EXPECT_EQ((std::vector<std::wstring>{L"BK_QUOR_00012345678901234", L"BK_QUOR_00012345678901234(1"}),
              env.ChildNames(tree, kInbox));
}

// A parent title's folder: its class follows QuorvaManager's version.
TEST(QuorvaManagerContentTest, ATitleWithAParentGoesIntoTheParentFolderToo)
{
    const struct {
        const wchar_t* version;
        const CLSID* folderClass;
    } cases[] = {
        {L"5.1.0.3", &kQuorvaManagerFolderClass},
        {L"5.0.0.4", &kQuorvaManagerOldFolderClass},
        {L"", &kQuorvaManagerOldFolderClass},
    };
    for (const auto& c : cases) {
        CQuorvaManagerTestEnv env(c.version);
        env.MakeContentFile();
        CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
        title.productId = "PD_QUOR_000777_qax";
        // Folder names replace ':' and '/' with '_' and keep 28 characters, which cuts "Views" to
        // "Vie".
        title.parentTitle = L"The Weekly Harbour: News/Views";  // 30 characters
        title.parentId = L"PD_QUOR";
        EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title)) << c.version;

        CContentTree tree = env.ReadContentFile();
        const std::wstring folder = ItemPath(kInbox, L"The Weekly Harbour_ News_Vie");
        ASSERT_TRUE(tree.count(folder)) << c.version;
        EXPECT_TRUE(::IsEqualCLSID(*c.folderClass, tree[folder].classId)) << c.version;
        EXPECT_EQ(std::string("\x22\x00", 2), tree[folder + L"/State"].bytes);
        EXPECT_EQ("The Weekly Harbour: News/Views", StreamTextOf(tree[folder + L"/Title"]));
        EXPECT_EQ("PD_QUOR", StreamTextOf(tree[folder + L"/ParentId"]));
        // The title is written twice: directly in the inbox and inside the parent folder, both
        // times with the child item class.
        for (const std::wstring& item : {ItemPath(kInbox, L"PD_QUOR_000777_qax"), folder + L"/PD_QUOR_000777_qax"}) {
            ASSERT_TRUE(tree.count(item)) << item;
            EXPECT_TRUE(::IsEqualCLSID(kQuorvaManagerChildItemClass, tree[item].classId)) << item;
            EXPECT_EQ("PD_QUOR_000777_qax", StreamTextOf(tree[item + L"/ProductId"]));
        }
    }
}

TEST(QuorvaManagerContentTest, AnExistingParentFolderTakesTheNextIssue)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
    title.parentTitle = L"Harbour News";
    title.productId = "PD_QUOR_000001";
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));
    title.productId = "PD_QUOR_000002";
    title.parentTitle = L"Harbour News";
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title));

    CContentTree tree = env.ReadContentFile();
    const std::wstring folder = ItemPath(kInbox, L"Harbour News");
    // The second issue joins the folder the first one created rather than making a second folder.
    EXPECT_EQ((std::vector<std::wstring>{L"PD_QUOR_000001", L"PD_QUOR_000002", L"State", L"Title"}),
              env.ChildNames(tree, folder));
    // The sample title has no parent id, so the folder gets no ParentId stream.
    EXPECT_FALSE(tree.count(folder + L"/ParentId"));
    // Unlike the case above, where a parent id was given, this item has the plain item class.
    EXPECT_TRUE(::IsEqualCLSID(kQuorvaManagerItemClass, tree[folder + L"/PD_QUOR_000002"].classId));
}

TEST(QuorvaManagerContentTest, SomeTitlesStayOutOfTheParentFolder)
{
    const struct {
        const char* productId;
        // Ids whose number ends in a letter stay out of the folder even without the setting, and
        // an Import In Subfolder value of 0 keeps out an id that would otherwise go in.
        DWORD importInSubfolder;  // 2: not set
    } cases[] = {
        {"PD_QUOR_000123de", 2},
        {"PD_QUOR_000123b_qax", 2},
        {"PD_QUOR_000123", 0},
    };
    for (const auto& c : cases) {
        CQuorvaManagerTestEnv env;
        env.MakeContentFile();
        if (c.importInSubfolder != 2) {
            CRegKey settings;
            // The setting is written under QuorvaManager's own user key, inside this environment's
            // registry sandbox.
            settings.Create(HKEY_CURRENT_USER, L"Software\\Quorva\\Manager\\Settings", KEY_WRITE);
            settings.WriteDword(L"Import In Subfolder", c.importInSubfolder);
        }
        CTitleRecord title = CQuorvaManagerTestEnv::SampleTitle();
        title.productId = c.productId;
        title.parentTitle = L"Harbour News";
        EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, title)) << c.productId;
        CContentTree tree = env.ReadContentFile();
        EXPECT_EQ(std::vector<std::wstring>{AnsiToWide(c.productId)}, env.ChildNames(tree, kInbox)) << c.productId;
    }
}

TEST(QuorvaManagerContentTest, AFileWithoutInboxGetsOneNamedInTheUsersLanguage)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile(false);
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, CQuorvaManagerTestEnv::SampleTitle()));

    // The name is loaded the way the import loads it, so the test does not depend on the user's
    // language.
    const std::wstring inbox = LoadResString(IDS_AUDIO_INBOX);
    EXPECT_EQ(L"Audio Inbox", LoadResString(IDS_AUDIO_INBOX, nullptr, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    EXPECT_EQ(L"Audio-Eingang", LoadResString(IDS_AUDIO_INBOX, nullptr, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)));
    CContentTree tree = env.ReadContentFile();
    ASSERT_TRUE(tree.count(inbox));
    // The created inbox has a null class.
    EXPECT_TRUE(::IsEqualCLSID(CLSID_NULL, tree[inbox].classId));
    EXPECT_TRUE(tree.count(ItemPath(inbox, L"BK_QUOR_000123/Audio")));
    EXPECT_EQ((std::vector<std::wstring>{inbox, L"Settings"}), env.ChildNames(tree, L""));
}

TEST(QuorvaManagerContentTest, WithoutAContentFileThereIsNothingToDo)
{
    CQuorvaManagerTestEnv env;
    // Without a content file named in the settings, QuorvaManager counts as not installed, yet the
    // import still returns 1.
    EXPECT_FALSE(IsQuorvaManagerInstalled());
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, CQuorvaManagerTestEnv::SampleTitle()));
    EXPECT_TRUE(env.LogHas(L"Fail to find path to content QRV file"));

    // Named in the settings, but gone.
    env.MakeContentFile();
    EXPECT_TRUE(IsQuorvaManagerInstalled());
    // The installation check needs the named file to exist, not just the setting.
    ASSERT_TRUE(::DeleteFileW(env.ContentFile().c_str()));
    EXPECT_FALSE(IsQuorvaManagerInstalled());
    EXPECT_EQ(1, ImportIntoQuorvaManager(env.TitlePath(), 0, CQuorvaManagerTestEnv::SampleTitle()));
}

// QuorvaManager keeps its content file open while it runs (here, before its
// window can be found): the import fails and reports it, and the file stays
// as it was rather than being written by two programs at once.
TEST(QuorvaManagerContentTest, AContentFileHeldOpenByQuorvaManagerFailsAndStaysIntact)
{
    CQuorvaManagerTestEnv env;
    env.MakeContentFile();
    std::string before = ReadFileBytes(env.ContentFile());
    env.StartStandIn({{L"QDM_FAKE_QM_HOLD_CONTENT", env.ContentFile()}, {L"QDM_FAKE_QM_HIDDEN", L"1"}});

    EXPECT_EQ(0, ImportIntoQuorvaManager(env.TitlePath(), 2, CQuorvaManagerTestEnv::SampleTitle()));
    EXPECT_FALSE(LastQuorvaManagerImportSucceeded());
    // Only the error prefix 0x8003 is matched, so any structured-storage error satisfies the
    // check.
    EXPECT_TRUE(env.LogHas(L"StgOpenStorage failed to open file \"" + env.ContentFile() + L"\". Error 0x8003"));
    EXPECT_TRUE(env.LogHas(L"to content QRV file result 0"));
    env.StopStandIn();
    // A byte-for-byte comparison shows the held file was not written.
    EXPECT_EQ(before, ReadFileBytes(env.ContentFile()));
}

} // namespace
