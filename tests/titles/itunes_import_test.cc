// The import into iTunes, through the iTunes stand-in: a local COM server
// in another process, reached the way the real one is.
#include "app/settings_values.h"
#include "tests/titles/itunes_test_env.h"
#include "titles/format_warning.h"
#include "titles/import_session.h"
#include "titles/itunes_import.h"
#include "titles/quorva_manager_resource_ids.h"
#include "win/process_search.h"
#include "win/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The entry CRecordingStatus keeps for SetStatus(IDS_IMPORTING_INTO, name): the string id in
// decimal, a colon, then the first argument.
const std::wstring kImporting = std::to_wstring(IDS_IMPORTING_INTO) + L":iTunes";

class ITunesImportTest : public ::testing::Test {
protected:
    CITunesTestEnv env;
    CRecordingStatus status;

    // Imports the environment's title and cover; play asks for the last track handled to be
    // played. These tests expect 1 when the import counts as done and 0 when it failed.
    int Import(const CTitleRecord& title, bool play = false)
    {
        return ImportIntoITunes(&status, env.TitlePath(), env.CoverPath(), title, play);
    }
    int Import() { return Import(CITunesTestEnv::SampleTitle()); }
};

// Shows which player a warning was for, in place of the dialog.
class CRecordingWarning : public IFormatWarning {
public:
    void Show(const std::wstring& playerName) override { shownFor.push_back(playerName); }
    std::vector<std::wstring> shownFor;
};

// Set by NoteServed when the posted WM_APP reaches the window, which can only happen if something
// dispatches this thread's messages while Import waits.
bool g_served = false;

LRESULT CALLBACK NoteServed(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        g_served = true;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

TEST_F(ITunesImportTest, AddsTheTitleDescribesItsTrackAndCreatesThePlaylistOnce)
{
    ASSERT_EQ(1, Import());
    EXPECT_TRUE(ITunesImportedThisSession());
    EXPECT_EQ(std::vector<std::wstring>{env.TitlePath()}, env.CallsOf(L"LibraryPlaylist.AddFile"));
    EXPECT_EQ(std::vector<std::wstring>{L"Quorva"}, env.CallsOf(L"Application.CreatePlaylist"));
    EXPECT_EQ(std::vector<std::wstring>{env.TitlePath()}, env.CallsOf(L"UserPlaylist.AddFile"));
    // The flag records that the playlist was made once; later imports read it to decide whether a
    // missing playlist may be created again.
    EXPECT_EQ(1u, GetSetting(Settings::ITunesPlayListCreated));
    EXPECT_TRUE(env.LogHas(L"Quorva Playlist not found"));
    EXPECT_TRUE(env.LogHas(L"Creating Quorva Playlist"));

    // Once after the library add and once after the playlist add.
    auto valuesTwice = [](const std::wstring& value) { return std::vector<std::wstring>{value, value}; };
    EXPECT_EQ(valuesTwice(L"A harbour town in winter."), env.CallsOf(L"Track.Comment"));
    EXPECT_EQ(valuesTwice(L"Harbour Stories"), env.CallsOf(L"Track.Album"));
    EXPECT_EQ(valuesTwice(L"3"), env.CallsOf(L"Track.TrackNumber"));
    EXPECT_EQ(valuesTwice(L"12"), env.CallsOf(L"Track.TrackCount"));
    EXPECT_EQ(valuesTwice(env.CoverPath()), env.CallsOf(L"Track.AddArtworkFromFile"));
    EXPECT_TRUE(env.CallsOf(L"Track.Play").empty());
    // The importing entry must appear at least once; other updates may come before or after it.
    EXPECT_NE(status.updates.end(), std::find(status.updates.begin(), status.updates.end(), kImporting));
    EXPECT_TRUE(env.LogHas(L"Importing into iTunes: file - \"" + env.TitlePath() + L"\".\n"));
    EXPECT_TRUE(env.LogHas(L"Importing file \"" + env.TitlePath() + L"\" into iTunes..."));
    // The duration after "execution took" varies from run to run, so only the text up to it is
    // matched.
    EXPECT_TRUE(env.LogHas(L"Importing into iTunes: file - \"" + env.TitlePath() + L"\".: execution took "));

    // The next title finds the playlist made for the first.
    const std::wstring second = env.MakeTitleFile(L"BK_QUOR_000124_mp332.qa");
    // An empty cover path means no artwork for this second title. The file has a different name,
    // so its adds are new calls in the journal.
    ASSERT_EQ(1, ImportIntoITunes(&status, second, L"", CITunesTestEnv::SampleTitle(), false));
    // The journal is not cleared between the two imports, so one CreatePlaylist in total shows
    // that the second import found the playlist made by the first.
    EXPECT_EQ(1u, env.CallsOf(L"Application.CreatePlaylist").size());
    EXPECT_EQ(2u, env.CallsOf(L"UserPlaylist.AddFile").size());
}

TEST_F(ITunesImportTest, APlaylistTheUserDeletedIsNotMadeAgain)
{
    // With the flag already set, a missing playlist is taken as one the user removed: the library
    // still gets the file, but no playlist is made or filled.
    SetSetting(Settings::ITunesPlayListCreated, 1);
    EXPECT_EQ(1, Import());
    EXPECT_EQ(1u, env.CallsOf(L"LibraryPlaylist.AddFile").size());
    EXPECT_TRUE(env.CallsOf(L"Application.CreatePlaylist").empty());
    EXPECT_TRUE(env.CallsOf(L"UserPlaylist.AddFile").empty());
    EXPECT_TRUE(env.LogHas(L"Quorva Playlist not found and not created. File is not added to playlist"));
}

TEST_F(ITunesImportTest, APlaylistThatCouldNotBeCreatedIsTriedAgainNextTime)
{
    // The script line names a member, how many of its calls fail (here 1) and the HRESULT they
    // return.
    env.SetScript("fail Application.CreatePlaylist 1 0x80004005\n");
    EXPECT_EQ(1, Import());
    EXPECT_TRUE(env.LogHas(L"Failed to create playlist. CreatePlaylist returned 0x80004005"));
    // A failed create leaves the flag at 0, so the next import tries again and sets the flag once
    // the create succeeds.
    EXPECT_EQ(0u, GetSetting(Settings::ITunesPlayListCreated));
    EXPECT_EQ(1, Import());
    EXPECT_EQ(2u, env.CallsOf(L"Application.CreatePlaylist").size());
    EXPECT_EQ(1u, GetSetting(Settings::ITunesPlayListCreated));
}

TEST_F(ITunesImportTest, ThePlaylistIsFoundInWhicheverSourceHoldsIt)
{
    // Three layouts: the playlist in the first source, then behind one other source, then behind
    // two other sources.
    for (const char* script : {"playlist 1 Quorva\n", "source iPod\nplaylist 2 Quorva\n",
                               "source iPod\nsource Radio\nplaylist 3 Quorva\n"}) {
        SCOPED_TRACE(script);
        CITunesTestEnv::StopStandIn();
        env.SetScript(script);
        size_t before = env.CallsOf(L"UserPlaylist.AddFile").size();
        EXPECT_EQ(1, Import());
        EXPECT_EQ(before + 1, env.CallsOf(L"UserPlaylist.AddFile").size());
        EXPECT_TRUE(env.CallsOf(L"Application.CreatePlaylist").empty());
    }
}

TEST_F(ITunesImportTest, ATrackWithoutParentTitleGoesIntoAnAlbumNamedByItsShortTitle)
{
    CTitleRecord title = CITunesTestEnv::SampleTitle();
    title.parentTitle.clear();
    title.trackCount = 0;  // numbering is set only when both numbers are known
    ASSERT_EQ(1, Import(title));
    // With no parent title, the album falls back to the short title, not the full title.
    EXPECT_EQ((std::vector<std::wstring>{L"The Quiet Harbour", L"The Quiet Harbour"}), env.CallsOf(L"Track.Album"));
    EXPECT_TRUE(env.CallsOf(L"Track.TrackNumber").empty());
    EXPECT_TRUE(env.CallsOf(L"Track.TrackCount").empty());
}

TEST_F(ITunesImportTest, ArtworkWithoutACoverFileIsNotAdded)
{
    // A cover path that names no file is skipped just as an empty path is.
    ASSERT_EQ(1, ImportIntoITunes(&status, env.TitlePath(), env.Folder() + L"missing.jpg",
                                  CITunesTestEnv::SampleTitle(), false));
    EXPECT_TRUE(env.CallsOf(L"Track.AddArtworkFromFile").empty());
    ASSERT_EQ(1, ImportIntoITunes(&status, env.TitlePath(), L"", CITunesTestEnv::SampleTitle(), false));
    EXPECT_TRUE(env.CallsOf(L"Track.AddArtworkFromFile").empty());
}

TEST_F(ITunesImportTest, FailingChangesAreTriedThreeTimesTwoSecondsApartAndTheImportStillCounts)
{
    // Artwork fails on its first two calls and then succeeds; Album fails on every call with
    // 0x80040001.
    env.SetScript("fail Track.AddArtworkFromFile 2\nfail Track.Album always 0x80040001\n");
    ASSERT_EQ(1, Import());

    // The artwork that failed twice went in on the third try.
    std::vector<CJournalLine> artwork = env.LinesOf(L"Track.AddArtworkFromFile");
    ASSERT_EQ(4u, artwork.size());  // three tries after the library add, one after the playlist add
    EXPECT_NE(L"0x00000000", artwork[0].result);
    EXPECT_NE(L"0x00000000", artwork[1].result);
    EXPECT_EQ(L"0x00000000", artwork[2].result);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_GE(artwork[i].tick - artwork[i - 1].tick, 1900u) << i;
    // A change that succeeds on a later try leaves no failure line in the log.
    EXPECT_FALSE(env.LogHas(L"raw_AddArtworkFromFile"));

    // The album that always fails is given up after three tries, each time.
    EXPECT_EQ(6u, env.CallsOf(L"Track.Album").size());
    EXPECT_TRUE(env.LogHas(L"IITTrack::put_Album(Harbour Stories) returned 0x80040001 for index = 1 and file " +
                           env.TitlePath() + L" (2)"));
}

TEST_F(ITunesImportTest, AFailingArtworkIsLoggedAfterItsLastTry)
{
    env.SetScript("fail Track.AddArtworkFromFile always 0x80004005\n");
    SetSetting(Settings::ITunesPlayListCreated, 1);  // one pass of properties only
    ASSERT_EQ(1, Import());
    // Exactly three tries are made before the failure is logged with the cover path.
    EXPECT_EQ(3u, env.CallsOf(L"Track.AddArtworkFromFile").size());
    EXPECT_TRUE(env.LogHas(L"IITTrack::raw_AddArtworkFromFile(" + env.CoverPath() +
                           L") returned 0x80004005 for index = 1 (2)"));
}

TEST_F(ITunesImportTest, AFormatOneTitleNeverReachesITunesTheWarningIsShownInstead)
{
    CRecordingWarning warning;
    // The recorder stands in for the warning dialog only for this one call. It is removed right
    // after, so later tests hold no pointer to this local.
    InstallFormatWarning(&warning);
    // In this test, a name carrying REV1 makes the title a format-one title.
    const std::wstring oldFormat = env.MakeTitleFile(L"BK_QUOR_000123_REV1.qa");
    int result = ImportIntoITunes(&status, oldFormat, env.CoverPath(), CITunesTestEnv::SampleTitle(), false);
    InstallFormatWarning(nullptr);
    // The result is still 1, yet nothing was started, written to the journal or reported in the
    // status.
    EXPECT_EQ(1, result);
    EXPECT_EQ(std::vector<std::wstring>{L"iTunes"}, warning.shownFor);
    EXPECT_TRUE(env.Journal().empty());
    EXPECT_FALSE(IsProcessRunning(L"iTunes.exe"));
    EXPECT_TRUE(status.updates.empty());
}

TEST_F(ITunesImportTest, WithoutITunesThereIsNothingToDo)
{
    CITunesUninstalled noITunes;
    EXPECT_FALSE(IsITunesPresent());
    EXPECT_EQ(1, Import());
    // Both the presence check and StartITunes look the player up in the registry; with the
    // registration removed the lookups fail, and the import still returns 1.
    EXPECT_TRUE(env.LogHas(L"iTunes key NOT present, Error 2"));
    EXPECT_TRUE(env.LogHas(L"iTunes is not present. File \"" + env.TitlePath() + L"\" cannot be imported into iTunes"));
    EXPECT_FALSE(StartITunes(L""));
    EXPECT_TRUE(env.LogHas(L"StartiTunes: key.Open(HKEY_CLASSES_ROOT, \"CLSID\\{DC0C2640-1415-4644-875C-6F4D769839BA}"
                           L"\\LocalServer32\") returned 2."));
    EXPECT_TRUE(env.Journal().empty());
}

TEST_F(ITunesImportTest, AnApplicationObjectThatCannotBeMadeFailsTheImport)
{
    env.SetScript("fail Application.CreateInstance always 0x80070005\n");
    // A failure to create the application object (E_ACCESSDENIED here) makes the import return 0.
    EXPECT_EQ(0, Import());
    EXPECT_TRUE(env.LogHas(L"Create instance for iTunes returned 0x80070005"));
}

// An earlier title of this process that went in must not make a later one
// that did not look imported.
TEST_F(ITunesImportTest, AnAddWithoutStatusObjectIsAFailureEvenAfterEarlierSuccess)
{
    ASSERT_EQ(1, Import());
    CITunesTestEnv::StopStandIn();
    env.SetScript("no-status\n");
    EXPECT_EQ(0, Import());
    EXPECT_TRUE(env.LogHas(L"pStatus is NULL: file \"" + env.TitlePath() + L"\""));
    // The session flag stays set from the first import; the later failure does not clear it.
    EXPECT_TRUE(ITunesImportedThisSession());
}

TEST_F(ITunesImportTest, TheLibraryAddFailureIsLoggedAndThePlaylistStillGetsTheFile)
{
    env.SetScript("fail LibraryPlaylist.AddFile always 0x80004005\n");
    EXPECT_EQ(1, Import());
    // The failed library add is only logged, and the playlist add still goes ahead with the
    // original path.
    EXPECT_TRUE(env.LogHas(L"IITLibraryPlaylist::raw_AddFile returned 0x80004005 for the file \"" + env.TitlePath() +
                           L"\""));
    EXPECT_EQ(std::vector<std::wstring>{env.TitlePath()}, env.CallsOf(L"UserPlaylist.AddFile"));
}

TEST_F(ITunesImportTest, ThePlaylistGetsTheTrackWhereITunesKeepsIt)
{
    env.SetScript("media-folder C:\\iTunes Media\n");
    ASSERT_EQ(1, Import());
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\iTunes Media\\BK_QUOR_000123_mp332.qa"},
              env.CallsOf(L"UserPlaylist.AddFile"));
}

TEST_F(ITunesImportTest, WaitsWhileTheAddRunsAndKeepsTheWindowsAnswering)
{
    env.SetScript("in-progress 5\n");
    // A window of this thread that must be served during the wait.
    g_served = false;
    // A message-only window of this thread. The posted WM_APP stays queued until someone pumps
    // messages, and before DestroyWindow only the import's wait can do that.
    WNDCLASSW windowClass = {};
    windowClass.lpszClassName = L"ITunesImportTestWindow";
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpfnWndProc = NoteServed;
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ::PostMessageW(window, WM_APP, 0, 0);
    ASSERT_EQ(1, Import());
    ::DestroyWindow(window);
    EXPECT_TRUE(g_served);
    // Five answers "still running" and one "done", for each add.
    EXPECT_EQ(12u, env.CallsOf(L"Status.InProgress").size());
}

TEST_F(ITunesImportTest, PlaysTheLastTrackHandledWhenAsked)
{
    // With play set, Track.Play is called once.
    ASSERT_EQ(1, Import(CITunesTestEnv::SampleTitle(), true));
    EXPECT_EQ(1u, env.CallsOf(L"Track.Play").size());
}

TEST_F(ITunesImportTest, StartsITunesWhenNoProcessRunsIt)
{
    ASSERT_FALSE(IsProcessRunning(L"iTunes.exe"));
    EXPECT_TRUE(EnsureITunesRunning(&status));
    EXPECT_EQ(std::vector<std::wstring>{kImporting}, status.updates);
    EXPECT_TRUE(IsProcessRunning(L"iTunes.exe"));
    // Process names match without regard to case, but the .exe suffix is part of the name.
    EXPECT_TRUE(IsProcessRunning(L"ITUNES.EXE"));
    EXPECT_FALSE(IsProcessRunning(L"iTunes"));
    EXPECT_TRUE(env.LogHas(L"Checking if iTunes is running and starting it if it is not\n"));

    // Running already: nothing more is started.
    status.updates.clear();
    EXPECT_TRUE(EnsureITunesRunning(&status));
    EXPECT_TRUE(status.updates.empty());
    // One Process.Start in the journal: the second call saw the process running and did nothing,
    // not even a status update.
    EXPECT_EQ(1u, env.CallsOf(L"Process.Start").size());
}

TEST_F(ITunesImportTest, StartsITunesWithAFileInQuotes)
{
    EXPECT_TRUE(StartITunes(env.TitlePath()));
    std::vector<std::wstring> starts = env.CallsOf(L"Process.Start");
    ASSERT_EQ(1u, starts.size());
    // The file is passed wrapped in double quotes, so a path with spaces stays a single argument.
    EXPECT_EQ(L"\"" + env.TitlePath() + L"\"", starts[0]);
}
