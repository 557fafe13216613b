/*
 * Creates shell links with CreateExplorerLink in a scratch folder and reads them back through the
 * shell's IShellLinkW to check each field.
 */
#include "app/explorer_link.h"
#include "tests/support/scratch_folder.h"
#include "win/com.h"
#include "win/shell_folders.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

struct LinkFields {
    std::wstring target, description, arguments, iconFile;
    int iconIndex = -1;
};

// If the link cannot be loaded, the fields stay empty and iconIndex stays -1. The buffer is
// cleared before each getter, so a getter that writes nothing yields empty text instead of the
// previous field.
LinkFields ReadLink(const std::wstring& linkPath)
{
    LinkFields fields;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.GetAddressOf()))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(linkPath.c_str(), STGM_READ)))
        return fields;
    wchar_t text[MAX_PATH] = L"";
    link->GetPath(text, MAX_PATH, nullptr, 0);
    fields.target = text;
    text[0] = L'\0';
    link->GetDescription(text, MAX_PATH);
    fields.description = text;
    text[0] = L'\0';
    link->GetArguments(text, MAX_PATH);
    fields.arguments = text;
    text[0] = L'\0';
    link->GetIconLocation(text, MAX_PATH, &fields.iconIndex);
    fields.iconFile = text;
    return fields;
}

// The target is the test's own module, so it exists. The link sits two folders deep in folders
// that do not exist yet, so success also shows that the folders are created.
TEST(ExplorerLinkTest, WritesEveryFieldGivenAndCreatesTheFolder)
{
    CScratchFolder scratch;
    std::wstring target = ModuleFilePath();
    std::wstring linkPath = scratch / L"Start Menu\\Sub\\Quorva Download Manager.lnk";
    ASSERT_EQ(S_OK, CreateExplorerLink(target, linkPath, L"Manages download", L"/Startup",
                                       target.c_str(), 0));
    LinkFields fields = ReadLink(linkPath);
    // Paths are compared case-insensitively, since the shell may return them in another case.
    EXPECT_EQ(0, ::lstrcmpiW(target.c_str(), fields.target.c_str())) << fields.target.c_str();
    EXPECT_EQ(L"Manages download", fields.description);
    EXPECT_EQ(L"/Startup", fields.arguments);
    EXPECT_EQ(0, ::lstrcmpiW(target.c_str(), fields.iconFile.c_str()));
    EXPECT_EQ(0, fields.iconIndex);
}

TEST(ExplorerLinkTest, OptionalFieldsStayEmpty)
{
    CScratchFolder scratch;
    std::wstring linkPath = scratch / L"Downloads.lnk";
    // Only a target and a link path are given; the target is the scratch folder itself.
    ASSERT_EQ(S_OK, CreateExplorerLink(WithoutTrailingBackslash(scratch.Path()), linkPath));
    LinkFields fields = ReadLink(linkPath);
    EXPECT_EQ(L"", fields.description);
    EXPECT_EQ(L"", fields.arguments);
}

} // namespace
