#pragma once
// The remaining-time text of a download row.
#include <cstdint>
#include <string>

struct DurationTemplates {
    std::wstring hours;   // "%#H h %#M min"
    std::wstring minutes; // "%#M min"
    std::wstring seconds; // "%#S sec"
};

// Rounded to the nearest minute once there is a minute to show; 0 seconds
// reads "0 min". The templates carry %#H, %#M and %#S.
std::wstring FormatDuration(uint32_t seconds, const DurationTemplates& templates);
// The same with the templates of the user's language.
std::wstring FormatDurationText(uint32_t seconds);
