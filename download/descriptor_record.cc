/*
 * Helpers over the record's fixed-width fields: a bounded store that keeps every field terminated,
 * removal of one trailing line feed per text field, and a case-insensitive check of the format
 * type. The trimming and the check read through FieldText, so neither reads past a field's width.
 */
#include "download/descriptor_record.h"

#include <cstring>

void StoreField(char* field, size_t width, std::string_view value)
{
    // A zero width leaves no room even for the terminator, and width - 1 below would wrap around.
    if (width == 0)
        return;
    // With width 16 and a 20-byte value, 15 bytes are kept and byte 15 stays zero from the memset.
    size_t kept = value.size() < width - 1 ? value.size() : width - 1;
    std::memset(field, 0, width);
    std::memcpy(field, value.data(), kept);
}

namespace {

template <size_t Width>
void RemoveTrailingLineFeed(char (&field)[Width])
{
    size_t length = FieldText(field).size();
    if (length > 0 && field[length - 1] == '\n')
        field[length - 1] = '\0';
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold to lower case; every other byte, UTF-8 included, must match
        // exactly.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void RemoveTrailingLineFeeds(DescriptorRecord& record)
{
    RemoveTrailingLineFeed(record.assembleUrl);
    RemoveTrailingLineFeed(record.cleanupUrl);
    RemoveTrailingLineFeed(record.userId);
    RemoveTrailingLineFeed(record.orderNumber);
    RemoveTrailingLineFeed(record.productId);
    RemoveTrailingLineFeed(record.qwtype);
    RemoveTrailingLineFeed(record.aggId);
    RemoveTrailingLineFeed(record.domain);
    RemoveTrailingLineFeed(record.title);
    RemoveTrailingLineFeed(record.codec);
    RemoveTrailingLineFeed(record.downloadType);
    RemoveTrailingLineFeed(record.transferPlayer);
    RemoveTrailingLineFeed(record.browserType);
    RemoveTrailingLineFeed(record.custId);
    RemoveTrailingLineFeed(record.asin);
}

bool IsEnhancedFormat(const DescriptorRecord& record)
{
    std::string_view type = FieldText(record.qwtype);
    return EqualsIgnoringAsciiCase(type, "qax") || EqualsIgnoringAsciiCase(type, "m4b");
}
