/*
 * Derives a title's local file names from its descriptor record. NameEntry builds the base name
 * from the title, a codec suffix and the user part of the user id, passes it through
 * CleanFileName, and picks the extension from the title type and a format icon number from the
 * codec.
 */
#include "download/entry_naming.h"

#include "win/text.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool EqualsNoCase(std::string_view a, const char* b) { return Upper(a) == Upper(b); }

// With MB_ERR_INVALID_CHARS the size query returns 0 on malformed UTF-8; an empty title skips the
// test.
std::wstring TitleText(std::string_view title)
{
    // Titles are UTF-8; a title that is not falls back to the system code page.
    if (!title.empty() && ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, title.data(),
                                                static_cast<int>(title.size()), nullptr, 0) == 0)
        return AnsiToWide(title);
    return Utf8ToWide(title);
}

} // namespace

// Removes every character listed in kRemoved: "My Book (2)" becomes "MyBook2". The c != 0 test is
// needed because wcschr also finds the terminator when asked for 0.
std::wstring CleanFileName(std::wstring name)
{
    static const wchar_t kRemoved[] = L" ?!@%^+\"'\x1A()/\\$:#,&<>|*\"\n\r";
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](wchar_t c) { return std::wcschr(kRemoved, c) != nullptr && c != 0; }),
               name.end());
    return name;
}

CEntryNames NameEntry(const DescriptorRecord& record)
{
    CEntryNames names;
    std::string_view type = FieldText(record.qwtype);
    std::string codec = Upper(FieldText(record.codec));
    std::wstring suffix;
    // The checks use the upper-cased codec, so "lc_64_44100" gives "_ep9" and icon 4.
    if (IsEnhancedFormat(record)) {
        if (codec.find("LC_128_44100") != std::string::npos)
            suffix = L"_ep7";
        else if (codec.find("LC_64_44100") != std::string::npos)
            suffix = L"_ep9";
        else if (codec.find("LC_64_22050") != std::string::npos)
            suffix = L"_ep6";
        else
            suffix = L"_epx";
        names.formatIcon = 4;
    } else {
        // The suffix keeps the codec as written, while the icon tests compare it upper-cased; an
        // unlisted codec leaves formatIcon as CEntryNames sets it.
        suffix = L"_" + Utf8ToWide(FieldText(record.codec));
        if (codec == "ACELP85")
            names.formatIcon = 1;
        else if (codec == "ACELP16")
            names.formatIcon = 2;
        else if (codec == "MP332")
            names.formatIcon = 3;
    }

    std::string_view userId = FieldText(record.userId);
    size_t at = userId.find('@');
    // Only the part before the first '@' is used; an '@' at the start, or none at all, keeps the
    // whole id.
    std::string_view userPart = at != std::string_view::npos && at > 0 ? userId.substr(0, at) : userId;

    names.baseName = CleanFileName(TitleText(FieldText(record.title)) + suffix + L"_" +
                                   Utf8ToWide(userPart));
    names.extension = EqualsNoCase(type, "qax") ? L".qax" : EqualsNoCase(type, "m4b") ? L".m4b" : L".qa";
    return names;
}
