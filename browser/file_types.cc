/*
 * Registers the descriptor and subscription file types with the shell and the browser, and removes
 * the descriptor type again on uninstall. RegisterDescriptorTypes walks kDescriptorTypes and, for
 * each type, first writes Explorer's per-user choice and then the class entries in a fixed order:
 * extension, MIME database, open command, type key. A type's class entries stop at its first
 * failure. When at least one type got through, it adds the Netscape viewer entries for the shared
 * MIME type, and in every case it then gathers playback-position files. All writes go through the
 * logged helpers, so failures reach the diagnostic log rather than the caller.
 */
#include "browser/file_types.h"

#include "app/log.h"
#include "browser/logged_registry.h"
#include "browser/netscape_viewers.h"
#include "titles/playback_positions.h"
#include "win/shell_folders.h"

namespace {

const wchar_t kDescriptorMimeType[] = L"application/qa-dhelper";
const wchar_t kTypeDescription[] = L"Quorva Download Helper";
const wchar_t kMimeDatabasePath[] = L"MIME\\Database\\Content Type\\";
const wchar_t kExplorerFileExtsPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
// The flag that lets the browser open the file without asking first.
const BYTE kOpenIsSafeEditFlags[4] = {0x00, 0x00, 0x01, 0x00};

// typeName serves twice: as the default value of the extension key and as the name of the class
// key that holds the description and the edit flags.
struct CDescriptorType {
    const wchar_t* extension;
    const wchar_t* typeName;
    // Both types are served with the descriptor's MIME type; the subscription
    // type has a MIME database entry of its own.
    const wchar_t* mimeDatabaseType;
};

const CDescriptorType kDescriptorTypes[] = {
    {L".qdh", L"qdhfile", L"application/qa-dhelper"},
    {L".ard", L"ardfile", L"application/qa-dhelperRSS"},
};

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Explorer's per-user choice of the type's handler. Failures are logged and
// the registration goes on: the machine-wide entries matter more.
void RegisterExplorerChoice(const CDescriptorType& type, const std::wstring& programPath)
{
    std::wstring path = kExplorerFileExtsPath + std::wstring(type.extension);
    // Built once and appended to each logged failure, e.g. ` entry under
    // "HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.qdh" key`.
    std::wstring under = L" entry under " + Quoted(KeyText(HKEY_CURRENT_USER, path)) + L" key";
    CRegKey key;
    if (!CreateKeyLogged(HKEY_CURRENT_USER, path, key))
        return;
    LogIfFailed(key.WriteString(L"Progid", type.typeName), L"set \"Progid\"" + under);
    // Progid is always attempted; Application only when the module path is not empty, so an empty
    // path leaves any existing value alone.
    if (!programPath.empty())
        LogIfFailed(key.WriteString(L"Application", programPath), L"set \"Application\"" + under);
}

// The extension, its MIME entry, the open command and the type itself. The
// first failure ends the type's registration; what was written stays.
bool RegisterClassEntries(const CDescriptorType& type, const std::wstring& programPath)
{
    std::wstring extension = type.extension;
    std::wstring underExtension =
        L" value under " + Quoted(KeyText(HKEY_CLASSES_ROOT, extension)) + L" key";
    CRegKey extensionKey;
    // The chain short-circuits: if the key cannot be created, nothing is written, and a failed
    // default value skips "Content Type".
    if (!CreateKeyLogged(HKEY_CLASSES_ROOT, extension, extensionKey) ||
        !LogIfFailed(extensionKey.WriteString(L"", type.typeName),
                     L"set " + Quoted(type.typeName) + underExtension) ||
        !LogIfFailed(extensionKey.WriteString(L"Content Type", kDescriptorMimeType),
                     L"set \"Content Type\"" + underExtension))
        return false;
    extensionKey.Close();

    std::wstring mimePath = kMimeDatabasePath + std::wstring(type.mimeDatabaseType);
    CRegKey mimeKey;
    if (!CreateKeyLogged(HKEY_CLASSES_ROOT, mimePath, mimeKey) ||
        !LogIfFailed(mimeKey.WriteString(L"Extension", extension),
                     L"set \"Extension\" value under " + Quoted(mimePath) + L" key"))
        return false;
    mimeKey.Close();

    // This key goes under HKLM's SOFTWARE\Classes while the type key goes under HKEY_CLASSES_ROOT.
    // The command is the quoted program path followed by "%1" in quotes, e.g. `"<program>" "%1"`.
    std::wstring commandPath =
        L"SOFTWARE\\Classes\\" + std::wstring(type.typeName) + L"\\Shell\\open\\command";
    CRegKey commandKey;
    if (!CreateKeyLogged(HKEY_LOCAL_MACHINE, commandPath, commandKey) ||
        !LogIfFailed(commandKey.WriteString(L"", Quoted(programPath) + L" \"%1\""),
                     L"set \"\" value under " + Quoted(KeyText(HKEY_LOCAL_MACHINE, commandPath)) +
                         L" key"))
        return false;
    commandKey.Close();

    std::wstring typeKeyText = Quoted(KeyText(HKEY_CLASSES_ROOT, type.typeName));
    CRegKey typeKey;
    // EditFlags is written only after the description succeeded; the chained result is the type's
    // overall success.
    return CreateKeyLogged(HKEY_CLASSES_ROOT, type.typeName, typeKey) &&
           LogIfFailed(typeKey.WriteString(L"", kTypeDescription),
                       L"set \"\" value under " + typeKeyText + L" key") &&
           LogIfFailed(typeKey.WriteBinary(L"EditFlags", kOpenIsSafeEditFlags,
                                           sizeof(kOpenIsSafeEditFlags)),
                       L"set \"EditFlags\" value under the key " + typeKeyText);
}

void DeleteTreeLogged(HKEY root, const std::wstring& path)
{
    LONG result = CRegKey::DeleteTree(root, path);
    // ERROR_FILE_NOT_FOUND means the key was already gone, so uninstalling twice logs nothing. Any
    // other error is logged and the next deletion still runs.
    if (result != ERROR_FILE_NOT_FOUND)
        LogIfFailed(result, L"delete " + Quoted(KeyText(root, path)) + L" key");
}

} // namespace

BOOL RegisterDescriptorTypes()
{
    std::wstring programPath = ModuleFilePath();
    bool anyRegistered = false;
    for (const CDescriptorType& type : kDescriptorTypes) {
        RegisterExplorerChoice(type, programPath);
        // Explorer-choice failures never affect this flag; only a type whose class entries all
        // succeeded counts.
        if (RegisterClassEntries(type, programPath))
            anyRegistered = true;
    }
    // Both types travel as the descriptor's MIME type: one viewer entry serves both.
    if (anyRegistered)
        RegisterNetscapeViewers(programPath, kDescriptorMimeType);
    // Runs whether or not any type registered, and TRUE comes back either way.
    GatherPlaybackPositionFiles();
    return TRUE;
}

BOOL UnregisterDescriptorTypes()
{
    // Only the first table entry (".qdh") is removed; ".ard" keeps its keys.
    const CDescriptorType& descriptor = kDescriptorTypes[0];
    DeleteTreeLogged(HKEY_CLASSES_ROOT, descriptor.extension);
    DeleteTreeLogged(HKEY_CLASSES_ROOT, kMimeDatabasePath + std::wstring(descriptor.mimeDatabaseType));
    DeleteTreeLogged(HKEY_CLASSES_ROOT, descriptor.typeName);
    // Deletes this whole per-user settings tree, not just one value.
    DeleteTreeLogged(HKEY_CURRENT_USER, L"Software\\Quorva Download Helper Application");
    RemoveNetscapeViewer(kDescriptorMimeType);
    return TRUE;
}
