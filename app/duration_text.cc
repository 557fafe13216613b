/*
 * Turns a count of seconds into text by picking one of three templates and filling its %#H, %#M
 * and %#S placeholders.
 */
#include "app/duration_text.h"

#include "app/resource_ids.h"
#include "win/resources.h"

namespace {

void ReplaceAll(std::wstring& text, const wchar_t* placeholder, unsigned value)
{
    const std::wstring number = std::to_wstring(value);
    const size_t length = std::char_traits<wchar_t>::length(placeholder);
    // The search resumes after the inserted digits, so a number just written is never scanned
    // again for placeholders.
    for (size_t at = text.find(placeholder); at != std::wstring::npos;
         at = text.find(placeholder, at + number.size()))
        text.replace(at, length, number);
}

} // namespace

std::wstring FormatDuration(uint32_t seconds, const DurationTemplates& templates)
{
    if (seconds == 0) {
        std::wstring text = templates.minutes;
        ReplaceAll(text, L"%#M", 0);
        return text;
    }
    unsigned hours = seconds / 3600;
    // Minutes round to the nearest one. 90 s gives (90+30)/60 = 2 minutes and no seconds part. 29
    // s gives 0 minutes, so the seconds template reads 29.
    unsigned minutes = (seconds % 3600 + 30) / 60;
    unsigned secondsPart = seconds % 3600 >= minutes * 60 ? seconds % 3600 - minutes * 60 : 0;
    // 3599 s rounds to 60 minutes, which carries into 1 hour and 0 minutes.
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
    std::wstring text = hours > 0 ? templates.hours : minutes > 0 ? templates.minutes : templates.seconds;
    ReplaceAll(text, L"%#H", hours);
    ReplaceAll(text, L"%#M", minutes);
    ReplaceAll(text, L"%#S", secondsPart);
    return text;
}

std::wstring FormatDurationText(uint32_t seconds)
{
    return FormatDuration(seconds, {LoadResString(IDS_DURATION_HOURS), LoadResString(IDS_DURATION_MINUTES),
                                    LoadResString(IDS_DURATION_SECONDS)});
}
