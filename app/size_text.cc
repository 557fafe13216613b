/*
 * Formats a byte count as bytes, whole kilobytes or one-decimal megabytes, with the decimal point
 * replaced by a separator from the string resources.
 */
#include "app/size_text.h"

#include "app/resource_ids.h"
#include "win/resources.h"
#include "win/text.h"

std::wstring FormatSizeText(uint64_t bytes, const std::wstring& decimalSeparator)
{
    if (bytes < 1024)
        return FormatPlatform(L"%d Bytes", static_cast<int>(bytes));
    // Exactly 1048576 still shows as 1024 KB; 1048577 moves on to 1.0 MB.
    if (bytes <= 1048576)
        return FormatPlatform(L"%u KB", static_cast<unsigned>(bytes >> 10));
    std::wstring text = FormatCrt(L"%.1f MB", static_cast<double>(bytes) / 1048576.0);
    size_t point = text.find(L'.');
    if (point != std::wstring::npos && !decimalSeparator.empty())
        text.replace(point, 1, decimalSeparator);
    return text;
}

std::wstring FormatSizeText(uint64_t bytes)
{
    return FormatSizeText(bytes, LoadResString(IDS_DECIMAL_SEPARATOR));
}
