#pragma once
// Identifiers of iTunes' automation server that the import relies on.
#include <objbase.h>

// The application class and its main interface.
constexpr CLSID kITunesAppClass = {0xDC0C2640, 0x1415, 0x4644, {0x87, 0x5C, 0x6F, 0x4D, 0x76, 0x98, 0x39, 0xBA}};
constexpr IID kITunesAppInterface = {0x9DD6680B, 0x3EDC, 0x40DB, {0xA7, 0x71, 0xE6, 0xFE, 0x48, 0x32, 0xE3, 0x4A}};
// A playlist the user can add files to.
constexpr IID kITunesUserPlaylistInterface = {0x0A504DED, 0xA0B5, 0x465A, {0x8A, 0x94, 0x50, 0xE2, 0x0D, 0x7D, 0xF6, 0x92}};

// The application class key below the classes root.
constexpr const wchar_t kITunesClassKey[] = L"CLSID\\{DC0C2640-1415-4644-875C-6F4D769839BA}";
constexpr const wchar_t kITunesLocalServerKey[] = L"CLSID\\{DC0C2640-1415-4644-875C-6F4D769839BA}\\LocalServer32";
