/*
 * Checks the descriptor file types ".qdh" and ".ard" inside a registration sandbox as they are
 * registered and unregistered. Covered are class and MIME entries, the open command, the per-user
 * Explorer entry, and Netscape viewer entries in user hives that already have the browser's keys.
 * A parameterised test makes one root unwritable at a time; its CFailureCase lists the log lines
 * that must name the failed key and which entries must still appear. Uninstall tests check what
 * goes, what stays, and that a second run logs no failure.
 */
#include "browser/file_types.h"
#include "browser/registration_actions.h"
#include "tests/browser/registration_sandbox.h"
#include "win/shell_folders.h"
#include "win/text.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <vector>

namespace {

const wchar_t kMime[] = L"application/qa-dhelper";
const wchar_t kFileExts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
const wchar_t kViewers[] = L"Software\\Netscape\\Netscape Navigator\\Viewers";
const wchar_t kTrusted[] = L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";

struct CTypeRows {
    const wchar_t* extension;
    const wchar_t* typeName;
    const wchar_t* mimeDatabaseKey;
};
// One row per type; both are served as kMime, but each has its own MIME database key.
const CTypeRows kTypes[] = {
    {L".qdh", L"qdhfile", L"MIME\\Database\\Content Type\\application/qa-dhelper"},
    {L".ard", L"ardfile", L"MIME\\Database\\Content Type\\application/qa-dhelperRSS"},
};

std::wstring CommandPath(const wchar_t* typeName)
{
    return L"SOFTWARE\\Classes\\" + std::wstring(typeName) + L"\\Shell\\open\\command";
}

// The words a command line splits into, as the started program sees them.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line)
{
    std::vector<std::wstring> words;
    int count = 0;
    // CommandLineToArgvW splits the line by the rules a started program's arguments follow, so
    // quoting is checked as the program would see it.
    LPWSTR* split = ::CommandLineToArgvW(line.c_str(), &count);
    // The loop adds nothing when the split failed and split is null.
    for (int i = 0; split && i < count; ++i)
        words.emplace_back(split[i]);
    ::LocalFree(split);
    return words;
}

class FileTypesTest : public ::testing::Test {
protected:
    CRegistrationSandbox sandbox;
    // The test program's own path, which registration writes as the program that opens both types.
    const std::wstring program = ModuleFilePath();

    std::string Log() { return WideToUtf8(sandbox.LogText()); }
};

TEST_F(FileTypesTest, BothTypesOpenWithTheProgramAndTheSubscriptionHasItsOwnMimeEntry)
{
    EXPECT_TRUE(RegisterDescriptorTypes());
    for (const CTypeRows& type : kTypes) {
        SCOPED_TRACE(WideToUtf8(type.extension));
        EXPECT_EQ(type.typeName, ReadText(HKEY_CLASSES_ROOT, type.extension, L""));
        // Both are served as the descriptor's MIME type.
        EXPECT_EQ(kMime, ReadText(HKEY_CLASSES_ROOT, type.extension, L"Content Type"));
        EXPECT_EQ(type.extension, ReadText(HKEY_CLASSES_ROOT, type.mimeDatabaseKey, L"Extension"));
        EXPECT_EQ(L"Quorva Download Helper", ReadText(HKEY_CLASSES_ROOT, type.typeName, L""));
        CRegKey typeKey;
        std::vector<BYTE> flags;
        ASSERT_EQ(ERROR_SUCCESS, typeKey.Open(HKEY_CLASSES_ROOT, type.typeName, KEY_READ));
        ASSERT_EQ(ERROR_SUCCESS, typeKey.ReadBinary(L"EditFlags", flags));
        // EditFlags is compared byte for byte as stored.
        EXPECT_EQ((std::vector<BYTE>{0x00, 0x00, 0x01, 0x00}), flags);

        std::wstring explorer = kFileExts + std::wstring(type.extension);
        EXPECT_EQ(type.typeName, ReadText(HKEY_CURRENT_USER, explorer, L"Progid"));
        EXPECT_EQ(program, ReadText(HKEY_CURRENT_USER, explorer, L"Application"));

        // A path with blanks reaches the program as one argument.
        std::wstring command = ReadText(HKEY_LOCAL_MACHINE, CommandPath(type.typeName), L"");
        // Both the program path and "%1" are quoted.
        EXPECT_EQ(L"\"" + program + L"\" \"%1\"", command);
        // Fills in a path with blanks, as the shell does in place of "%1".
        command.replace(command.find(L"%1"), 2, L"C:\\My Titles\\a b.qdh");
        EXPECT_EQ((std::vector<std::wstring>{program, L"C:\\My Titles\\a b.qdh"}), SplitCommandLine(command));
    }
    EXPECT_EQ(std::string::npos, Log().find("Failed")) << Log();
}

TEST_F(FileTypesTest, OnlyUserHivesWithTheNetscapeKeysGetTheViewerEntries)
{
    CRegKey key;
    // Only hive S-1-5-21-1 has both the viewer and trusted-application keys; S-1-5-21-2 has only
    // the Netscape key, and .DEFAULT only Software.
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kViewers), KEY_ALL_ACCESS));
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kTrusted), KEY_ALL_ACCESS));
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_USERS, L"S-1-5-21-2\\Software\\Netscape", KEY_ALL_ACCESS));
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_USERS, L".DEFAULT\\Software", KEY_ALL_ACCESS));
    key.Close();

    RegisterDescriptorTypes();
    EXPECT_EQ(program, ReadText(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kViewers), kMime));
    // The program's path is the value name here, and "Yes" its data.
    EXPECT_EQ(L"Yes", ReadText(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kTrusted), program));
    // A user without the browser gets nothing, not even empty keys.
    for (const wchar_t* hive : {L"S-1-5-21-2\\", L".DEFAULT\\"}) {
        EXPECT_FALSE(CRegKey::Exists(HKEY_USERS, hive + std::wstring(kViewers))) << WideToUtf8(hive);
        EXPECT_FALSE(CRegKey::Exists(HKEY_USERS, hive + std::wstring(kTrusted))) << WideToUtf8(hive);
    }
}

// A root where no key can be created, the log lines it must leave, and
// what the registration still wrote around it.
struct CFailureCase {
    // Through the lambda passed to INSTANTIATE_TEST_SUITE_P, name becomes the suffix of each
    // instance's test name.
    const char* name;
    HKEY unwritable;
    std::vector<std::wstring> logLines;
    // The four flags say, for each type, whether the extension, open command, type class and
    // Explorer entry are present afterwards.
    bool extensionWritten;
    bool commandWritten;
    bool typeWritten;
    bool explorerWritten;
};

class FileTypesFailureTest : public FileTypesTest, public ::testing::WithParamInterface<CFailureCase> {};

TEST_P(FileTypesFailureTest, AFailedKeyIsLoggedAndEndsOnlyWhatComesAfterIt)
{
    const CFailureCase& failure = GetParam();
    CRegKey viewers;
    // Gives one hive the viewer key, so the viewer entry can be checked in every case.
    ASSERT_EQ(ERROR_SUCCESS, viewers.Create(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kViewers), KEY_ALL_ACCESS));
    sandbox.MakeUnwritable(failure.unwritable);

    // Registration still reports success when one root fails; the failure shows only in the log.
    EXPECT_TRUE(RegisterDescriptorTypes());
    for (const std::wstring& line : failure.logLines)
        EXPECT_NE(std::wstring::npos, sandbox.LogText().find(line)) << WideToUtf8(line) << "\n" << Log();
    for (const CTypeRows& type : kTypes) {
        SCOPED_TRACE(WideToUtf8(type.extension));
        EXPECT_EQ(failure.extensionWritten, HasValue(HKEY_CLASSES_ROOT, type.extension, L"Content Type"));
        EXPECT_EQ(failure.commandWritten, HasValue(HKEY_LOCAL_MACHINE, CommandPath(type.typeName), L""));
        EXPECT_EQ(failure.typeWritten, HasValue(HKEY_CLASSES_ROOT, type.typeName, L"EditFlags"));
        EXPECT_EQ(failure.explorerWritten,
                  HasValue(HKEY_CURRENT_USER, kFileExts + std::wstring(type.extension), L"Progid"));
    }
    // The viewer entry comes only with a type that was registered to the end.
    EXPECT_EQ(failure.typeWritten, HasValue(HKEY_USERS, L"S-1-5-21-1\\" + std::wstring(kViewers), kMime));
}

// ClassesRoot: failing there also leaves out the machine's command and the type class, yet the
// per-user Explorer entry is written. LocalMachine: the extension entry is still written, but
// neither the command nor the type class is. CurrentUser: only the Explorer entry is missing. Each
// case expects one log line per type naming the full key path with error 1021.
INSTANTIATE_TEST_SUITE_P(
    Roots, FileTypesFailureTest,
    ::testing::Values(
        CFailureCase{"ClassesRoot", HKEY_CLASSES_ROOT,
                     {L"Failed to open \"HKEY_CLASSES_ROOT\\.qdh\" key. Error 1021.\n",
                      L"Failed to open \"HKEY_CLASSES_ROOT\\.ard\" key. Error 1021.\n"},
                     false, false, false, true},
        // A user without rights to the machine's keys keeps the per-user entries.
        CFailureCase{"LocalMachine", HKEY_LOCAL_MACHINE,
                     {L"Failed to open \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\qdhfile\\Shell\\open\\command\" key."
                      L" Error 1021.\n",
                      L"Failed to open \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\ardfile\\Shell\\open\\command\" key."
                      L" Error 1021.\n"},
                     true, false, false, true},
        CFailureCase{"CurrentUser", HKEY_CURRENT_USER,
                     {L"Failed to open \"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"
                      L"\\FileExts\\.qdh\" key. Error 1021.\n",
                      L"Failed to open \"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"
                      L"\\FileExts\\.ard\" key. Error 1021.\n"},
                     true, true, true, false}),
    [](const ::testing::TestParamInfo<CFailureCase>& info) { return std::string(info.param.name); });

TEST_F(FileTypesTest, UninstallRemovesTheDescriptorTypeAndIsHarmlessTwice)
{
    RegisterDescriptorTypes();
    RegisterLowRiskTypes();
    ASSERT_TRUE(RegisterQuorvaAudioTypes());
    CRegKey key;
    // An old application key with a subkey; uninstall removes the whole key.
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, L"Software\\Quorva Download Helper Application\\Old", KEY_ALL_ACCESS));
    key.WriteString(L"Path", L"C:\\old.exe");
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, kViewers, KEY_ALL_ACCESS));
    key.WriteString(L"TYPE1", L"text/plain");
    key.WriteString(kMime, program);
    // A list entry whose value matches kMime only when case is ignored; it must go too, while
    // TYPE1 with another type stays.
    key.WriteString(L"TYPE2", L"Application/QA-DHelper");
    key.Close();

    EXPECT_TRUE(UnregisterDescriptorTypes());
    EXPECT_FALSE(CRegKey::Exists(HKEY_CLASSES_ROOT, L".qdh"));
    EXPECT_FALSE(CRegKey::Exists(HKEY_CLASSES_ROOT, kTypes[0].mimeDatabaseKey));
    EXPECT_FALSE(CRegKey::Exists(HKEY_CLASSES_ROOT, L"qdhfile"));
    EXPECT_FALSE(CRegKey::Exists(HKEY_LOCAL_MACHINE, CommandPath(L"qdhfile")));
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, L"Software\\Quorva Download Helper Application"));
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kViewers, kMime));
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kViewers, L"TYPE2")) << "the browser's list entry, any case";
    EXPECT_EQ(L"text/plain", ReadText(HKEY_CURRENT_USER, kViewers, L"TYPE1"));

    // The second run finds nothing left and must still return true without logging a failure.
    EXPECT_TRUE(UnregisterDescriptorTypes());
    EXPECT_EQ(std::string::npos, Log().find("Failed")) << "missing keys are no failure\n" << Log();

    // What stays registered.
    EXPECT_EQ(L"ardfile", ReadText(HKEY_CLASSES_ROOT, L".ard", L""));
    // Uninstall touches only ".qdh" entries in the checks above; the ".ard" type, the ".qdh"
    // Explorer entry, the low-risk list and the audio types remain.
    EXPECT_EQ(L".ard", ReadText(HKEY_CLASSES_ROOT, kTypes[1].mimeDatabaseKey, L"Extension"));
    EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, CommandPath(L"ardfile"), L""));
    EXPECT_EQ(L"qdhfile", ReadText(HKEY_CURRENT_USER, kFileExts + std::wstring(L".qdh"), L"Progid"));
    EXPECT_EQ(L".qdh", ReadText(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies\\Associations",
                                L"LowRiskFileTypes"));
    EXPECT_EQ(L"audio", ReadText(HKEY_CLASSES_ROOT, L".qa", L"PerceivedType"));
}

TEST_F(FileTypesTest, UninstallWithoutTheBrowserKeysTouchesNothingElse)
{
    EXPECT_TRUE(UnregisterDescriptorTypes());
    // Uninstall must not create the viewers key where it was absent.
    EXPECT_FALSE(CRegKey::Exists(HKEY_CURRENT_USER, kViewers));
    EXPECT_EQ(std::string::npos, Log().find("Failed")) << Log();
}

TEST_F(FileTypesTest, RegistrationActionsRegisterTheTypesAndSayWhenTheyAreDone)
{
    PerformRegistrationActions();
    EXPECT_EQ(L"qdhfile", ReadText(HKEY_CLASSES_ROOT, L".qdh", L""));
    // PerformRegistrationActions logs this line when it finishes, so its presence shows the
    // actions ran to the end.
    EXPECT_NE(std::string::npos, Log().find("PerformRegistrationActions:\tEnd of QuorvaUpdateFireFoxConfig\n")) << Log();
}

} // namespace
