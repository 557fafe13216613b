#pragma once
// Text rules of the title summary: durations, format names and the cleaning
// of store descriptions, which arrive with markup and line breaks.
#include <cstdint>
#include <string>

// "59 s", "01:00", "01:00:00" from whole seconds.
std::wstring TitleDurationText(uint32_t seconds);

// The display name of a format code ("QAX", "4" to "1"); empty for a code
// that has none, which the caller shows as "Unknown".
std::wstring TitleFormatName(uint32_t formatCode);

// "#8217;" becomes an apostrophe, markup between "<" and ">" goes, and every
// line break (LF, CR LF or a lone CR) becomes one blank.
std::wstring CleanTitleText(const std::wstring& text);
