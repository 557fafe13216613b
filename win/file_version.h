#pragma once
// Four-part file versions (major, minor, build, revision) from a file's
// version resource.
#include <windows.h>
#include <string>

struct CFileVersion {
    WORD part[4] = {0, 0, 0, 0};

    // Part by part, the first difference decides; equal is not newer.
    bool IsNewerThan(const CFileVersion& other) const;
    // "%d.%d.%d.%d"
    std::wstring ToString() const;
};

// Reads the fixed file version of a file's version resource.
bool ReadFileVersion(const std::wstring& path, CFileVersion& version);
// The version of a loaded module (nullptr: the program's own file).
bool ReadModuleFileVersion(HMODULE module, CFileVersion& version);
