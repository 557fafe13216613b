/*
 * Converts between UTF-16 and 8-bit code pages with two calls each, one to measure and one to
 * fill. It also formats wide text through either the platform's wvsprintfW or the C runtime. The
 * variadic wrappers only start and end the argument list around their V forms, so a caller holding
 * a va_list calls the V form. Empty input or a failed measurement gives an empty string.
 */
#include "win/text.h"

#include <windows.h>
#include <cwchar>
#include <vector>

std::wstring MultiByteToWide(std::string_view text, unsigned codePage)
{
    if (text.empty())
        return {};
    // With no buffer the call returns the UTF-16 units needed; the explicit input length means no
    // terminator is counted or written.
    int length = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring result(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &result[0],
                          length);
    return result;
}

std::string WideToMultiByte(std::wstring_view text, unsigned codePage)
{
    if (text.empty())
        return {};
    // Measured in bytes here: "é" takes two UTF-8 bytes for one UTF-16 unit.
    int length = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &result[0],
                          length, nullptr, nullptr);
    return result;
}

std::wstring Utf8ToWide(std::string_view text) { return MultiByteToWide(text, CP_UTF8); }
std::string WideToUtf8(std::wstring_view text) { return WideToMultiByte(text, CP_UTF8); }
std::wstring AnsiToWide(std::string_view text) { return MultiByteToWide(text, CP_ACP); }
std::string WideToAnsi(std::wstring_view text) { return WideToMultiByte(text, CP_ACP); }

int FormatPlatformV(std::wstring& output, const wchar_t* format, va_list args)
{
    // wvsprintfW never writes more than 1,024 characters, terminator included.
    wchar_t buffer[1024];
    // Starting empty keeps output empty if nothing is written; the forced last terminator keeps
    // assign within the buffer.
    buffer[0] = L'\0';
    int result = ::wvsprintfW(buffer, format, args);
    buffer[1023] = L'\0';
    output.assign(buffer);
    return result;
}

std::wstring FormatPlatform(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text;
    FormatPlatformV(text, format, args);
    va_end(args);
    return text;
}

std::wstring FormatCrtV(const wchar_t* format, va_list args)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // A va_list can be walked only once, so each attempt formats from a fresh copy of the
        // caller's list.
        va_copy(copy, args);
        // msvcrt's _vsnwprintf: %s takes wide text in a wide format, and a
        // result of -1 means the buffer was too small.
        int written = ::_vsnwprintf(buffer.data(), buffer.size() - 1, format, copy);
        va_end(copy);
        // Success needs a slot to spare, so output that exactly fills the count is retried too;
        // sizes grow 256, 1024, 4096 up to 1,048,576, after which the result is empty.
        if (written >= 0 && static_cast<size_t>(written) < buffer.size() - 1)
            return std::wstring(buffer.data(), static_cast<size_t>(written));
        if (buffer.size() >= (1u << 20))
            return std::wstring();
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring FormatCrt(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatCrtV(format, args);
    va_end(args);
    return text;
}
