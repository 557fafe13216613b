#include "download/descriptor_values.h"

bool IsSafeDescriptorValue(std::string_view value)
{
    if (value.find("..") != std::string_view::npos)
        return false;
    for (char c : value) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
    }
    return true;
}

const char* DescribeUnsafeRecord(const DescriptorRecord& record)
{
    if (!IsSafeDescriptorValue(FieldText(record.productId)))
        return "product_id";
    if (!IsSafeDescriptorValue(FieldText(record.codec)))
        return "codec";
    if (!IsSafeDescriptorValue(FieldText(record.userId)))
        return "user_id";
    return nullptr;
}
