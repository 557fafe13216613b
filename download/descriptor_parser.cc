#include "download/descriptor_parser.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Where a key's value goes in the record; width 0 marks the integer size.
struct CFieldSpec {
    const char* key;
    size_t offset;
    size_t width;
};

#define QDM_TEXT_FIELD(key, member) \
    CFieldSpec{key, offsetof(DescriptorRecord, member), sizeof(DescriptorRecord::member)}

// In the order in which indexed keys are tested against the prefixes.
const CFieldSpec kFields[] = {
    QDM_TEXT_FIELD("assemble_url", assembleUrl),
    QDM_TEXT_FIELD("cleanup_url", cleanupUrl),
    QDM_TEXT_FIELD("user_id", userId),
    QDM_TEXT_FIELD("order_number", orderNumber),
    QDM_TEXT_FIELD("product_id", productId),
    QDM_TEXT_FIELD("qwtype", qwtype),
    QDM_TEXT_FIELD("agg_id", aggId),
    QDM_TEXT_FIELD("domain", domain),
    QDM_TEXT_FIELD("codec", codec),
    QDM_TEXT_FIELD("title", title),
    QDM_TEXT_FIELD("DownloadType", downloadType),
    QDM_TEXT_FIELD("transfer_player", transferPlayer),
    QDM_TEXT_FIELD("browser_type", browserType),
    QDM_TEXT_FIELD("cust_id", custId),
    QDM_TEXT_FIELD("asin", asin),
    CFieldSpec{"size", offsetof(DescriptorRecord, size), 0},
};

// The fields that a later record takes from record 0 when it has none.
const CFieldSpec kFilledDown[] = {
    QDM_TEXT_FIELD("transfer_player", transferPlayer),
    QDM_TEXT_FIELD("browser_type", browserType),
    QDM_TEXT_FIELD("user_id", userId),
    QDM_TEXT_FIELD("codec", codec),
    QDM_TEXT_FIELD("DownloadType", downloadType),
    QDM_TEXT_FIELD("domain", domain),
    QDM_TEXT_FIELD("assemble_url", assembleUrl),
    QDM_TEXT_FIELD("cleanup_url", cleanupUrl),
    QDM_TEXT_FIELD("cust_id", custId),
    QDM_TEXT_FIELD("asin", asin),
};

#undef QDM_TEXT_FIELD

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal text to integer as the C library's atoi reads it (leading blanks,
// optional sign, digits up to the first other byte), but saturating instead
// of overflowing.
int ReadInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The record number after an indexed key's prefix: its leading digits, 0
// without any. Saturates instead of overflowing; any such index is far
// beyond the cap.
int ReadIndex(std::string_view suffix)
{
    int index = 0;
    for (size_t i = 0; i < suffix.size() && IsDigit(suffix[i]); ++i) {
        int digit = suffix[i] - '0';
        if (index > (INT_MAX - 1 - digit) / 10)
            return INT_MAX - 1;
        index = index * 10 + digit;
    }
    return index;
}

char* FieldOf(DescriptorRecord& record, const CFieldSpec& field)
{
    return reinterpret_cast<char*>(&record) + field.offset;
}

void Store(DescriptorRecord& record, const CFieldSpec& field, std::string_view value)
{
    if (field.width == 0)
        record.size = ReadInteger(value);
    else
        StoreField(FieldOf(record, field), field.width, value);
}

const CFieldSpec* FindPlainKey(std::string_view key)
{
    for (const CFieldSpec& field : kFields) {
        if (key == field.key)
            return &field;
    }
    return nullptr;
}

const CFieldSpec* FindPrefix(std::string_view key)
{
    for (const CFieldSpec& field : kFields) {
        if (key.substr(0, std::strlen(field.key)) == field.key)
            return &field;
    }
    return nullptr;
}

// The index given to plain keys, which fill record 0 without moving the count.
constexpr int kPlainKey = -1;

// Calls visit(field, index, value) for every piece of the text whose key is
// a plain key (index kPlainKey) or an indexed one; other pieces are skipped.
template <typename Visit>
void ForEachKey(std::string_view text, Visit visit)
{
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;

        size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view key = piece.substr(0, equals);
        std::string_view value = piece.substr(equals + 1);
        if (const CFieldSpec* field = FindPlainKey(key))
            visit(*field, kPlainKey, value);
        else if (const CFieldSpec* prefix = FindPrefix(key))
            visit(*prefix, ReadIndex(key.substr(std::strlen(prefix->key))), value);
    }
}

void FillDown(std::vector<DescriptorRecord>& records)
{
    for (size_t i = 1; i < records.size(); ++i) {
        for (const CFieldSpec& field : kFilledDown) {
            char* own = FieldOf(records[i], field);
            if (own[0] == '\0')
                std::memcpy(own, FieldOf(records[0], field), field.width);
        }
    }
}

// The value of the first "key=" anywhere in the text, up to the next "&".
std::string_view FindRawValue(std::string_view text, const std::string& key)
{
    std::string needle = key + "=";
    size_t at = text.find(needle);
    if (at == std::string_view::npos)
        return std::string_view();
    std::string_view value = text.substr(at + needle.size());
    return value.substr(0, value.find('&'));
}

std::string_view TargetValue(std::string_view text, const char* key, int index)
{
    text = text.substr(0, text.find('\0'));
    std::string name = key;
    if (index > 0)
        name += std::to_string(index);
    return FindRawValue(text, name);
}

bool Contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

} // namespace

CDescriptorParse ParseDescriptorRecords(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    CDescriptorParse parse;
    // Two walks over the text: the first finds how many records it asks
    // for, so that exactly those are allocated, and the second fills them.
    int count = 1;
    ForEachKey(text, [&](const CFieldSpec&, int index, std::string_view) {
        if (index >= kMaxDescriptorRecords)
            parse.capped = true;
        else if (index != kPlainKey)
            count = index + 1;
    });
    parse.records.resize(static_cast<size_t>(count));
    ForEachKey(text, [&](const CFieldSpec& field, int index, std::string_view value) {
        if (index == kPlainKey)
            Store(parse.records[0], field, value);
        else if (index < count)
            Store(parse.records[static_cast<size_t>(index)], field, value);
    });
    FillDown(parse.records);
    return parse;
}

int ParseDescriptor(std::string_view text, DescriptorRecord* records, int capacity)
{
    CDescriptorParse parse = ParseDescriptorRecords(text);
    int count = static_cast<int>(parse.records.size());
    for (int i = 0; i < capacity; ++i)
        records[i] = i < count ? parse.records[static_cast<size_t>(i)] : DescriptorRecord{};
    return count;
}

unsigned DescriptorImportTargets(std::string_view text, int index)
{
    std::string_view value = TargetValue(text, "Import", index);
    unsigned targets = 0;
    if (Contains(value, "WMP"))
        targets |= kTargetWmp;
    if (Contains(value, "iTunes"))
        targets |= kTargetITunes;
    if (Contains(value, "QM"))
        targets |= kTargetQM;
    return targets;
}

int DescriptorPlayTarget(std::string_view text, int index)
{
    std::string_view value = TargetValue(text, "Play", index);
    if (Contains(value, "WMP"))
        return kTargetWmp;
    if (Contains(value, "iTunes"))
        return kTargetITunes;
    if (Contains(value, "QM"))
        return kTargetQM;
    return 0;
}

void LookUpTargets(std::string_view text, int index, DescriptorRecord& record)
{
    record.importTargets = DescriptorImportTargets(text, index);
    record.playTarget = DescriptorPlayTarget(text, index);
}
