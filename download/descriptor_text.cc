/*
 * Builds the text and file name of a descriptor the program writes itself, copying the record's
 * field bytes without escaping.
 */
#include "download/descriptor_text.h"

std::string FormatDescriptorText(DescriptorRecord& record)
{
    // A title that fills all 128 bytes loses its last byte here, and the caller's record keeps
    // that change.
    record.title[sizeof(record.title) - 1] = '\0';
    std::string text;
    text.append("user_id=").append(FieldText(record.userId));
    text.append("&product_id=").append(FieldText(record.productId));
    text.append("&title=").append(FieldText(record.title));
    text.append("&assemble_url=").append(FieldText(record.assembleUrl));
    text.append("&cleanup_url=").append(FieldText(record.cleanupUrl));
    text.append("&DownloadType=").append(FieldText(record.downloadType));
    text.append("&domain=").append(FieldText(record.domain));
    text.append("&codec=").append(FieldText(record.codec));
    text.append("&transfer_player=").append(FieldText(record.transferPlayer));
    text.append("&browser_type=").append(FieldText(record.browserType));
    return text;
}

std::string DescriptorFileName(const DescriptorRecord& record)
{
    // The order is product, user, codec, while the importer names its own copies product, codec,
    // user.
    std::string name(FieldText(record.productId));
    name.append("_").append(FieldText(record.userId));
    name.append("_").append(FieldText(record.codec));
    name.append(".qdh");
    return name;
}
