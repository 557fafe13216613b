/*
 * Text helpers for the title summary: they format durations, name format codes and strip tags and
 * line breaks from descriptions.
 */
#include "titles/title_text.h"

#include <cwchar>

std::wstring TitleDurationText(uint32_t seconds)
{
    wchar_t text[32];
    // 45 gives "45 s", 600 gives "10:00" and 3725 gives "01:02:05". Hours are not wrapped at 24.
    if (seconds <= 59)
        std::swprintf(text, 32, L"%d s", static_cast<int>(seconds));
    else if (seconds <= 3599)
        std::swprintf(text, 32, L"%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    else
        std::swprintf(text, 32, L"%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::wstring TitleFormatName(uint32_t formatCode)
{
    switch (formatCode) {
    case 3: return L"QAX";
    case 4: return L"4";
    case 5: return L"3";
    case 6: return L"2";
    case 7: return L"1";
    // Codes outside 3 to 7 give empty text, which the caller replaces.
    default: return std::wstring();
    }
}

namespace {

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::wstring CleanTitleText(const std::wstring& text)
{
    const std::wstring source = ReplaceAll(text, L"#8217;", L"'");
    std::wstring clean;
    clean.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        wchar_t c = source[i];
        // "a<b>c\r\nd>e" gives "ac de": tags are skipped whole, a CRLF pair becomes one space and
        // a lone ">" is dropped.
        if (c == L'>')
            continue;
        if (c == L'<') {
            // A "<" without a closing ">" goes alone; the text after it stays.
            size_t close = source.find(L'>', i + 1);
            if (close != std::wstring::npos)
                i = close;
        } else if (c == L'\r') {
            clean += L' ';
            if (i + 1 < source.size() && source[i + 1] == L'\n')
                ++i;
        } else if (c == L'\n') {
            clean += L' ';
        } else {
            clean += c;
        }
    }
    return clean;
}
