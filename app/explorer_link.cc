/*
 * Builds a shell link through the shell's COM link object. The code sets the target and any
 * optional fields, saves the link through IPersistFile, and opens the saved file to every user.
 * COM must be initialized on the calling thread for CoCreateInstance to succeed.
 */
#include "app/explorer_link.h"

#include "app/log.h"
#include "qaxsdk/include/QAXSDKWin.h"
#include "win/com.h"
#include "win/shell_folders.h"

#include <shlobj.h>

HRESULT CreateExplorerLink(const std::wstring& target, const std::wstring& linkPath,
                           const wchar_t* description, const wchar_t* arguments,
                           const wchar_t* iconFile, int iconIndex)
{
    ComPtr<IShellLinkW> link;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IShellLinkW, reinterpret_cast<void**>(link.GetAddressOf()));
    if (FAILED(hr)) {
        LogPrint(L"CreateExplorerLink(\"%s\", ...): ::CoCreateInstance(CLSID_ShellLink failed with 0x%08x\n",
                 target.c_str(), hr);
        return hr;
    }
    link->SetPath(target.c_str());
    if (description)
        link->SetDescription(description);
    if (arguments)
        link->SetArguments(arguments);
    if (iconFile)
        link->SetIconLocation(iconFile, iconIndex);

    ComPtr<IPersistFile> file;
    hr = link.As(&file);
    if (FAILED(hr)) {
        LogPrint(L"CreateExplorerLink(\"%s\", ...): No IID_IPersistFile interface. hres = 0x%08x\n",
                 target.c_str(), hr);
        return hr;
    }
    // The folder part is everything before the last backslash; a bare file name creates no folder.
    size_t slash = linkPath.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        CreateFolderPath(linkPath.substr(0, slash));
    // TRUE makes the saved path the object's current file, and an existing link at that path is
    // replaced.
    hr = file->Save(linkPath.c_str(), TRUE);
    if (FAILED(hr)) {
        LogPrint(L"CreateExplorerLink(\"%s\", ...): IPersistFile::Save(\"%s\") failed with 0x%08x\n",
                 target.c_str(), linkPath.c_str(), hr);
        return hr;
    }
    // Runs only after a successful save.
    SetFileEveryoneAllowedAccess(linkPath.c_str());
    return S_OK;
}
