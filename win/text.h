#pragma once
// Conversion between UTF-16 and 8-bit text, and printf-style wide formatting.
#include <cstdarg>
#include <string>
#include <string_view>

std::wstring MultiByteToWide(std::string_view text, unsigned codePage);
std::string WideToMultiByte(std::wstring_view text, unsigned codePage);

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// The thread's ANSI code page, as the platform's "A" functions use it.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// The platform's own wide formatting (wvsprintfW): %s is wide text, no
// floating point, and at most 1,023 characters of output (the platform's
// 1,024-character buffer). Returns wvsprintfW's result; output holds the text.
int FormatPlatformV(std::wstring& output, const wchar_t* format, va_list args);
std::wstring FormatPlatform(const wchar_t* format, ...);

// The C runtime's wide formatter, for what wvsprintfW cannot do ("%.1f").
// %s is wide text here too.
std::wstring FormatCrtV(const wchar_t* format, va_list args);
std::wstring FormatCrt(const wchar_t* format, ...);
