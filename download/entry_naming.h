#pragma once
// The local file names of a title.
#include "download/descriptor_record.h"

#include <string>

struct CEntryNames {
    std::wstring baseName;  // title, format suffix and user part, cleaned
    std::wstring extension; // ".qa", ".qax" or ".m4b"
    int formatIcon = 0;     // 0 none, 1 acelp85, 2 acelp16, 3 mp332, 4 enhanced
};

CEntryNames NameEntry(const DescriptorRecord& record);
// Removes the characters that never appear in a title's file name.
std::wstring CleanFileName(std::wstring name);
