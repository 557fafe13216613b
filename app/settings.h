#pragma once
// Typed access to the per-user settings key. Every sub-path is appended as
// given to the settings key ("" is the key itself, L"\\Notify" its sub-key).
// Readers never fail: a missing key or value, or one of another type, gives
// the caller's default, and reading never creates anything.
#include <windows.h>
#include <string>
#include <vector>

extern const wchar_t kSettingsKeyPath[];

bool SetSettingDword(const std::wstring& subPath, const std::wstring& name, DWORD value);
bool SetSettingString(const std::wstring& subPath, const std::wstring& name, const std::wstring& text);
DWORD GetSettingDword(const std::wstring& subPath, const std::wstring& name, DWORD defaultValue);
// Strings of at most maxChars characters (255 for settings); a longer one
// reads as the default.
std::wstring GetSettingString(const std::wstring& subPath, const std::wstring& name,
                              const std::wstring& defaultValue, size_t maxChars = 255);
bool EnumSettingNames(const std::wstring& subPath, std::vector<std::wstring>& names);
bool DeleteSettingKey(const std::wstring& subPath);
bool DeleteSettingValue(const std::wstring& subPath, const std::wstring& name);
