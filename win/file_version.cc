/*
 * Compares, formats and reads four-part file versions. ReadFileVersion loads a file's whole
 * version resource into a buffer and copies the four 16-bit parts of its fixed-info block.
 * ReadModuleFileVersion first resolves a module to its file path.
 */
#include "win/file_version.h"

#include "win/shell_folders.h"
#include "win/text.h"

#include <vector>

bool CFileVersion::IsNewerThan(const CFileVersion& other) const
{
    for (int i = 0; i < 4; ++i) {
        if (part[i] != other.part[i])
            return part[i] > other.part[i];
    }
    return false;
}

std::wstring CFileVersion::ToString() const
{
    return FormatPlatform(L"%d.%d.%d.%d", part[0], part[1], part[2], part[3]);
}

bool ReadFileVersion(const std::wstring& path, CFileVersion& version)
{
    DWORD ignored = 0;
    // Returns 0 when the file has no version resource or cannot be read.
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return false;
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // "\\" asks for the root block, which is the VS_FIXEDFILEINFO. The length check rejects a
    // block too short to hold it.
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // The high word of the MS half is the major part: 0x00020001 gives 2.1.
    version.part[0] = HIWORD(info->dwFileVersionMS);
    version.part[1] = LOWORD(info->dwFileVersionMS);
    version.part[2] = HIWORD(info->dwFileVersionLS);
    version.part[3] = LOWORD(info->dwFileVersionLS);
    return true;
}

bool ReadModuleFileVersion(HMODULE module, CFileVersion& version)
{
    std::wstring path = ModuleFilePath(module);
    return !path.empty() && ReadFileVersion(path, version);
}
