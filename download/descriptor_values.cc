/*
 * Checks descriptor values before they are used in names and requests. Each check walks the
 * value's bytes and answers yes or no. DescribeUnsafeRecord runs one check per record field, in a
 * fixed order, and reports the first field that fails. A value passes unchanged or the record is
 * refused.
 */
#include "download/descriptor_values.h"

namespace {

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsPrintableDescriptorValue(std::string_view value)
{
    for (char c : value) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool IsSafeDescriptorValue(std::string_view value)
{
    if (value.find("..") != std::string_view::npos || !IsPrintableDescriptorValue(value))
        return false;
    return value.find_first_of("\\/:") == std::string_view::npos;
}

bool IsWebAddress(std::string_view address)
{
    return (StartsWithIgnoringAsciiCase(address, "http://") || StartsWithIgnoringAsciiCase(address, "https://")) &&
           IsPrintableDescriptorValue(address);
}

namespace {

// An empty assemble URL leaves the whole address to the assembly settings.
bool IsAssembleUrl(std::string_view value)
{
    return value.empty() || IsWebAddress(value);
}

} // namespace

const char* DescribeUnsafeRecord(const DescriptorRecord& record)
{
    struct CFieldCheck {
        const char* key;
        std::string_view value;
        bool (*accepts)(std::string_view);
    };
    // The order of this table decides which key is reported when several fields fail: a record
    // with a bad codec and a bad asin reports "codec".
    const CFieldCheck checks[] = {
        {"product_id", FieldText(record.productId), IsSafeDescriptorValue},
        {"codec", FieldText(record.codec), IsSafeDescriptorValue},
        {"user_id", FieldText(record.userId), IsSafeDescriptorValue},
        {"qwtype", FieldText(record.qwtype), IsPrintableDescriptorValue},
        {"cust_id", FieldText(record.custId), IsPrintableDescriptorValue},
        {"asin", FieldText(record.asin), IsPrintableDescriptorValue},
        {"assemble_url", FieldText(record.assembleUrl), IsAssembleUrl},
    };
    for (const CFieldCheck& check : checks) {
        if (!check.accepts(check.value))
            return check.key;
    }
    return nullptr;
}
