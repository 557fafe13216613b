#pragma once
// Resource lookup in the user's default language first, then language-
// neutrally (the platform's own choice among the languages the module has).
#include <windows.h>
#include <string>

HRSRC FindLocalizedResource(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID preferred);
HRSRC FindLocalizedResource(HMODULE module, LPCWSTR type, LPCWSTR name);

// A string-table entry; empty when the string does not exist.
std::wstring LoadResString(UINT id, HMODULE module, LANGID preferred);
std::wstring LoadResString(UINT id, HMODULE module = nullptr);

// Makes the platform's own resource lookups (icons, bitmaps, menus) of this
// thread prefer the user's default language, as LoadResString does.
void UseUserLanguageForResources();
