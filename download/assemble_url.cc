/*
 * Builds a title's download URL. The base is the full-URL setting when one is set; otherwise it is
 * the record's assemble URL with the store script name swapped for the configured script. The base
 * is written back into the record, and the query keys follow it, with cust_id and asin added only
 * when those fields are not empty.
 */
#include "download/assemble_url.h"

const char kDefaultAssemblyScript[] = "qw_assemble_title_dynamic.qa";
const char kDefaultQaxAssemblyScript[] = "qax_download.pl";

namespace {

const std::string_view kStoreScript = "qw_assemble_title.pl";

// Replaces every occurrence from left to right and resumes after each replacement, so text brought
// in by `to` is never searched again. For example, "a/qw_assemble_title.pl" with `to` set to
// "x.qa" gives "a/x.qa".
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    for (;;) {
        size_t at = text.find(from);
        if (at == std::string_view::npos)
            break;
        result.append(text.substr(0, at));
        result.append(to);
        text.remove_prefix(at + from.size());
    }
    result.append(text);
    return result;
}

} // namespace

std::string AssembleDownloadUrl(DescriptorRecord& record, const CAssemblySettings& settings)
{
    std::string base = settings.fullUrl;
    if (base.empty())
        base = ReplaceAll(FieldText(record.assembleUrl), kStoreScript, settings.script);
    StoreField(record.assembleUrl, base);

    std::string url = base;
    url.append("?user_id=").append(FieldText(record.userId));
    url.append("&product_id=").append(FieldText(record.productId));
    url.append("&codec=").append(FieldText(record.codec));
    url.append("&qwtype=").append(FieldText(record.qwtype));
    if (record.custId[0] != '\0')
        url.append("&cust_id=").append(FieldText(record.custId));
    if (record.asin[0] != '\0')
        url.append("&asin=").append(FieldText(record.asin));
    return url;
}
