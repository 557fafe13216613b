/*
 * Formats a millisecond count as text whose unit depends on its range.
 */
#include "app/elapsed_time.h"

std::wstring FormatElapsedTime(uint32_t milliseconds)
{
    if (milliseconds < 1000)
        return std::to_wstring(milliseconds) + L" ms";
    if (milliseconds < 60000)
        return std::to_wstring(milliseconds / 1000) + L" sec";
    if (milliseconds < 3600000) {
        uint32_t seconds = milliseconds / 1000;
        // Example: 75,500 ms gives 75 seconds, shown as "1 min 15 sec".
        return std::to_wstring(seconds / 60) + L" min " + std::to_wstring(seconds % 60) + L" sec";
    }
    return std::wstring();
}
