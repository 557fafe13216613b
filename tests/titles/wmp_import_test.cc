// The import into Windows Media Player against the player stand-in
// (testing/fakes/wmp), which records every call it receives.
#include "app/settings_values.h"
#include "tests/support/registry_sandbox.h"
#include "tests/support/scratch_folder.h"
#include "tests/titles/wmp_fake_env.h"
#include "titles/format_warning.h"
#include "titles/wmp_import.h"
#include "titles/wmp_media_attributes.h"
#include "win/registry.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace {

using Fields = std::vector<std::wstring>;

const wchar_t kTitlePath[] = L"C:\\Downloads\\bk_rand_001234.qa";
// The stand-in numbers its tracking identifiers from 1.
const wchar_t kFirstTrackingId[] = L"{00000000-0000-0000-0000-000000000001}";

// Keeps each SetStatus call as its string id paired with the first extra argument, read as a wide
// string. SetStatusText calls are ignored.
class CRecordingStatus final : public IQDMDownloadStatus {
public:
    void SetStatus(UINT stringId, ...) override
    {
        va_list args;
        va_start(args, stringId);
        calls.emplace_back(stringId, va_arg(args, const wchar_t*));
        va_end(args);
    }
    void SetStatusText(const wchar_t*, ...) override {}

    std::vector<std::pair<UINT, std::wstring>> calls;
};

class CRecordingWarning final : public IFormatWarning {
public:
    void Show(const std::wstring& playerName) override { shown.push_back(playerName); }
    std::vector<std::wstring> shown;
};

CTitleRecord BookTitle()
{
    CTitleRecord title;
    title.shortTitle = L"The Short Title";
    title.title = L"The Whole Title";
    title.author = L"An Author";
    title.provider = L"A Provider";
    title.copyright = L"(c) Someone Else";
    title.category = L"Fiction";
    title.shortDescription = L"A short description";
    title.publicationDate = L"12-MAR-2004";
    title.productId = "bk_rand_001234";
    title.trackNumber = 3;
    title.averageBitrate = 32000;
    title.durationMs = 61000;
    title.coverArt = {0xFF, 0xD8, 0xFF, 0xE0, 'a', 'r', 't'};
    return title;
}

class WMPImportTest : public ::testing::Test {
protected:
    // Removes the album art the first import writes into the user's art cache, so no file is left
    // there after a test.
    void TearDown() override
    {
        ::DeleteFileW((AlbumArtFolder() + kFirstTrackingId + L".jpg").c_str());
    }

    // Defaults: no start, no play, no cover file, and the fixed title path. "Quorva" is passed
    // both as the playlist name and as the content distributor.
    int Import(const CTitleRecord& title, bool start = false, bool play = false,
               const std::wstring& cover = L"", const wchar_t* path = kTitlePath)
    {
        return ImportIntoWMP(&status, L"Quorva", path, title, cover, start, play);
    }

    // Each test gets a sandboxed registry for its settings and a fake player with an empty
    // journal.
    CRegistrySandbox registry;
    CFakeWMP player;
    CRecordingStatus status;
};

TEST_F(WMPImportTest, AddsTheTitleToTheLibraryAndTheQuorvaPlaylistThroughARemoteControl)
{
    ASSERT_EQ(1, Import(BookTitle()));

    // The control found the remote host behind its site, was activated in
    // the hidden window and closed at the end.
    EXPECT_EQ((Fields{L"site", L"Remote", L"QDM"}), player.Calls(L"site").at(0));
    EXPECT_EQ(1u, player.Calls(L"DoVerb").size());
    EXPECT_EQ(1u, player.Calls(L"close").size());
    EXPECT_EQ((Fields{L"add", kTitlePath}), player.Calls(L"add").at(0));
    EXPECT_EQ((Fields{L"getByName", L"Quorva", L"0"}), player.Calls(L"getByName").at(0));
    EXPECT_EQ((Fields{L"newPlaylist", L"Quorva"}), player.Calls(L"newPlaylist").at(0));
    EXPECT_EQ((Fields{L"appendItem", L"Quorva", kTitlePath}), player.Calls(L"appendItem").at(0));
    // Status id 159 is reported twice, each time with the player's name.
    const std::pair<UINT, std::wstring> importing{159, L"Windows Media Player"};
    EXPECT_EQ((std::vector<std::pair<UINT, std::wstring>>{importing, importing}), status.calls);
    // Nothing is handed to the full player without the start flag.
    EXPECT_TRUE(player.Calls(L"switchToPlayerApplication").empty());
}

TEST_F(WMPImportTest, SetsEveryAttributeInOrderAfterAskingWhetherItIsReadOnly)
{
    ASSERT_EQ(1, Import(BookTitle()));

    std::vector<std::wstring> asked, set;
    for (const auto& line : player.Journal()) {
        // The latest attribute asked about is tracked so each set can be checked against it;
        // put_name stands for the attribute Name.
        if (line[0] == L"isReadOnlyItem") {
            asked.push_back(line.at(1));
        } else if (line[0] == L"setItemInfo" || line[0] == L"put_name") {
            std::wstring name = line[0] == L"put_name" ? L"Name" : line.at(1);
            // Each attribute is asked about right before it is set.
            EXPECT_EQ(name, asked.empty() ? L"" : asked.back());
            set.push_back(name);
        }
    }
    const std::vector<std::wstring> order = {
        L"Name", L"Title", L"WM/AlbumTitle", L"WM/AlbumArtist", L"WM/Provider", L"WM/Category",
        L"WM/Track", L"WM/TrackNumber", L"Bitrate", L"ContentDistributorDuration", L"FileType",
        L"WM/Genre", L"Copyright", L"Description", L"Author", L"ReleaseDate",
        L"WM/ContentDistributor"};
    EXPECT_EQ(order, set);

    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"Title", L"The Short Title"}, {L"WM/AlbumTitle", L"The Short Title"},
        {L"WM/AlbumArtist", L"An Author"}, {L"WM/Provider", L"A Provider"},
        {L"WM/Category", L"Fiction"}, {L"WM/Track", L"3"}, {L"WM/TrackNumber", L"3"},
        {L"Bitrate", L"32000"}, {L"ContentDistributorDuration", L"61000"}, {L"FileType", L"qa"},
        {L"WM/Genre", L"Audio book"}, {L"Copyright", L"A Provider"},
        {L"Description", L"A short description"}, {L"Author", L"A Provider"},
        {L"ReleaseDate", L"12/3/2004"}, {L"WM/ContentDistributor", L"Quorva"}};
    for (const auto& value : values)
        EXPECT_EQ(value.second, player.LibraryAttribute(0, value.first)) << value.first;
}

TEST_F(WMPImportTest, ReadOnlyAttributesAndDatesWithoutAMonthAreLeftAlone)
{
    // Marks WM/Provider and Name as read-only, so neither setItemInfo nor put_name is sent for
    // them. A date with an unknown month gives no ReleaseDate.
    player.Configure({L"WM/Provider;Name", false});
    CTitleRecord title = BookTitle();
    title.publicationDate = L"12-Foo-2004";
    title.parentTitle = L"The Series";
    title.productId = "pd_news_000001";
    ASSERT_EQ(1, Import(title));

    for (const auto& line : player.Journal()) {
        EXPECT_NE(L"put_name", line[0]);
        if (line[0] == L"setItemInfo") {
            EXPECT_NE(L"WM/Provider", line.at(1));
            EXPECT_NE(L"ReleaseDate", line.at(1));
        }
    }
    // A parent title takes the place of the short title as the album title, and a product that
    // isn't a bk_ one gets Spoken word.
    EXPECT_EQ(L"The Series", player.LibraryAttribute(0, L"WM/AlbumTitle"));
    EXPECT_EQ(L"Spoken word", player.LibraryAttribute(0, L"WM/Genre"));
}

TEST_F(WMPImportTest, WithDuplicatesSearchedTheSameFileIsAddedOnce)
{
    // The setting is missing: duplicates are searched.
    ASSERT_EQ(1, Import(BookTitle()));
    // The same path with different letter case is recognised as the file already in the library,
    // so nothing is added or appended a second time. By then the playlist exists, and the second
    // lookup's last field reads 1 instead of 0.
    ASSERT_EQ(1, Import(BookTitle(), false, false, L"", L"c:\\downloads\\BK_RAND_001234.QA"));

    EXPECT_EQ(1u, player.Calls(L"add").size());
    EXPECT_EQ(1u, player.Calls(L"newPlaylist").size());
    EXPECT_EQ(1u, player.Calls(L"appendItem").size());
    EXPECT_EQ((Fields{L"getByName", L"Quorva", L"1"}), player.Calls(L"getByName").at(1));
}

TEST_F(WMPImportTest, WithoutTheSearchTheFileIsAddedAgainAndThePlaylistGetsItTwice)
{
    // With duplicate imports set to 0 there is no search, so the file is added twice. The playlist
    // is still created only once, and it receives the item twice.
    ASSERT_TRUE(SetSettingDword(L"", Settings::AllowDuplicatedImports.name, 0));
    ASSERT_EQ(1, Import(BookTitle()));
    ASSERT_EQ(1, Import(BookTitle()));

    EXPECT_EQ(2u, player.Calls(L"add").size());
    EXPECT_EQ(1u, player.Calls(L"newPlaylist").size());
    EXPECT_EQ(2u, player.Calls(L"appendItem").size());
}

TEST_F(WMPImportTest, StartingHandsTheTitleToTheFullPlayerAndPlaysItWhenAsked)
{
    ASSERT_EQ(1, Import(BookTitle(), true, true));

    std::vector<Fields> started;
    for (const auto& line : player.Journal()) {
        // rfind with position 0 is a prefix test, so it catches every put_current... call.
        if (line[0] == L"put_autoStart" || line[0].rfind(L"put_current", 0) == 0 ||
            line[0] == L"switchToPlayerApplication" || line[0] == L"play")
            started.push_back(line);
    }
    // The auto-start is turned off first. Then the playlist and media are set before the switch to
    // the full player, and the item is set again before play.
    const std::vector<Fields> expected = {
        {L"put_autoStart", L"0"},
        {L"put_currentPlaylist", L"Quorva"},
        {L"put_currentMedia", kTitlePath},
        {L"switchToPlayerApplication"},
        {L"put_currentItem", kTitlePath},
        {L"play"}};
    EXPECT_EQ(expected, started);
}

TEST_F(WMPImportTest, AStartDoesNotTakeOverAPlayerBusyWithAnotherMedia)
{
    ASSERT_EQ(1, Import(BookTitle()));
    // From here on the player reports that it already has current media.
    player.Configure({L"", true});
    ASSERT_EQ(1, Import(BookTitle(), true, false, L"", L"C:\\Downloads\\other.qa"));
    EXPECT_TRUE(player.Calls(L"switchToPlayerApplication").empty());

    // Asked to play, it takes the player over all the same.
    ASSERT_EQ(1, Import(BookTitle(), true, true, L"", L"C:\\Downloads\\other.qa"));
    EXPECT_EQ(1u, player.Calls(L"switchToPlayerApplication").size());
    EXPECT_EQ(1u, player.Calls(L"play").size());
}

TEST_F(WMPImportTest, TheCoverBecomesTheAlbumArtNamedByTheTrackingId)
{
    const std::wstring art = AlbumArtFolder() + kFirstTrackingId + L".jpg";
    CTitleRecord title = BookTitle();

    // No cover file: the title's own cover art is written.
    ASSERT_EQ(1, Import(title));
    // The art file is named by the tracking id, and a fresh player's first media gets id 1. The
    // second import below finds the same file, so it keeps the same id and the art is overwritten.
    EXPECT_EQ(std::string(title.coverArt.begin(), title.coverArt.end()), ReadFileBytes(art));

    // A cover file replaces it.
    CScratchFolder folder;
    WriteFileBytes(folder / L"lg_image.jpg", "large cover bytes");
    ASSERT_EQ(1, Import(title, false, false, folder / L"lg_image.jpg"));
    EXPECT_EQ("large cover bytes", ReadFileBytes(art));
    EXPECT_NE(std::wstring::npos, art.find(L"\\Microsoft\\Media Player\\Art Cache\\LocalMLS\\"));
}

TEST_F(WMPImportTest, ATitleOfTheOldFormatShowsTheWarningInstead)
{
    CRecordingWarning warning;
    InstallFormatWarning(&warning);
    // This file name makes the import show the warning, which is uninstalled right after so later
    // tests do not see it. The import still returns 1, but it sends nothing to the player and
    // reports no status.
    int result = Import(BookTitle(), true, true, L"", L"C:\\Downloads\\bk_old_rev1.qa");
    InstallFormatWarning(nullptr);

    EXPECT_EQ(1, result);
    EXPECT_EQ(std::vector<std::wstring>{L"Windows Media Player"}, warning.shown);
    EXPECT_TRUE(player.Journal().empty());
    EXPECT_TRUE(status.calls.empty());
}

class StartWMPTest : public ::testing::Test {
protected:
    CRegistrySandbox registry;
    CFakeWMP player;

    // Writes the player's registered path with the given value type. REG_EXPAND_SZ lets the value
    // hold %ProgramFiles%.
    void RegisterPlayer(const std::wstring& path, DWORD type)
    {
        CRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_LOCAL_MACHINE,
                                            L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer", KEY_WRITE));
        ASSERT_EQ(ERROR_SUCCESS, key.WriteString(L"Player.Path", path, type));
    }

    std::vector<Fields> WaitForPlayer()
    {
        // The player runs as a separate process, so its "player" line is polled for up to 100
        // times 100 ms, which is 10 s.
        for (int i = 0; i < 100 && player.Calls(L"player").empty(); ++i)
            ::Sleep(100);
        return player.Calls(L"player");
    }
};

TEST_F(StartWMPTest, RunsTheRegisteredPlayerWithTheFileBothQuoted)
{
    RegisterPlayer(L"%ProgramFiles%\\Quorva Test Fakes\\WMP\\qdm_fake_wmplayer.exe", REG_EXPAND_SZ);
    ASSERT_TRUE(StartWMP(L"C:\\My Downloads\\a title.qa"));
    auto started = WaitForPlayer();
    ASSERT_EQ(1u, started.size());
    // Once %ProgramFiles% is expanded, the path must equal kPlayerPath. Both the program and the
    // file are quoted because both contain spaces.
    EXPECT_EQ(L"\"" + std::wstring(CFakeWMP::kPlayerPath) + L"\" \"C:\\My Downloads\\a title.qa\"",
              started[0].at(1));
}

TEST_F(StartWMPTest, FailsWithoutARegisteredPlayerOrWithOneThatIsGone)
{
    // Both with nothing registered and with a path to a missing program, StartWMP reports failure.
    EXPECT_FALSE(StartWMP(L"C:\\a.qa"));
    RegisterPlayer(L"C:\\nowhere\\wmplayer.exe", REG_SZ);
    EXPECT_FALSE(StartWMP(L"C:\\a.qa"));
}

} // namespace
