#pragma once
// One title of a download descriptor. The text fields are fixed-width byte
// buffers because the record mirrors the descriptor's own layout (and the
// persisted download list): every field is zero-filled and stays terminated.
#include <cstddef>
#include <string_view>

// Bits of the import targets and values of the play target.
enum : unsigned { kTargetWmp = 1, kTargetITunes = 2, kTargetQM = 4 };

struct DescriptorRecord {
    char assembleUrl[128];
    char cleanupUrl[128];
    char userId[64];
    char orderNumber[64];
    char productId[32];
    char qwtype[32];
    char aggId[32];
    char domain[64];
    char title[128];
    char codec[16];
    char downloadType[16];
    char transferPlayer[16];
    int size;
    char browserType[32];
    char custId[1024];
    char asin[1024];
    unsigned importTargets;
    int playTarget;
};

// Stores value into a field, cut so that at most width - 1 bytes survive and
// the field stays terminated; the rest of the field is zero.
void StoreField(char* field, size_t width, std::string_view value);

template <size_t Width>
void StoreField(char (&field)[Width], std::string_view value)
{
    StoreField(field, Width, value);
}

// A field's text up to its terminator.
template <size_t Width>
std::string_view FieldText(const char (&field)[Width])
{
    size_t length = 0;
    while (length < Width && field[length] != '\0')
        ++length;
    return std::string_view(field, length);
}

// The store ends its descriptor with a line feed, which then sits on the last
// value, whichever key that is: one is taken off every text field.
void RemoveTrailingLineFeeds(DescriptorRecord& record);

// "qax" or "m4b" in any case: the enhanced file format.
bool IsEnhancedFormat(const DescriptorRecord& record);
