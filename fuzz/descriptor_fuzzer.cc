// Feeds arbitrary bytes to the descriptor parser, the target lookups, the
// URL builder, the value checks and the writer's text, as a hostile web page
// or a damaged file could. The records come from ParseDescriptorRecords; the
// first byte chooses the capacity of a second parse into a fixed array (the
// seeds begin with "@": 64 records), which must agree with the first. "\x01"
// splits off the assembly settings, so that every path gets exercised.
#include "download/assemble_url.h"
#include "download/descriptor_parser.h"
#include "download/descriptor_text.h"
#include "download/descriptor_values.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int capacity = data[0] % 70;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Settings come after a "\x01" in the input, script and full URL split at "\x02".
    CAssemblySettings settings{kDefaultAssemblyScript, ""};
    size_t settingsAt = text.find('\x01');
    if (settingsAt != std::string_view::npos) {
        std::string_view tail = text.substr(settingsAt + 1);
        size_t split = tail.find('\x02');
        settings.script = std::string(tail.substr(0, split));
        if (split != std::string_view::npos)
            settings.fullUrl = std::string(tail.substr(split + 1));
        text = text.substr(0, settingsAt);
    }

    CDescriptorParse parse = ParseDescriptorRecords(text);
    int count = static_cast<int>(parse.records.size());
    if (count < 1 || count > kMaxDescriptorRecords ||
        parse.records.capacity() > static_cast<size_t>(kMaxDescriptorRecords))
        __builtin_trap();

    std::vector<DescriptorRecord> fixed(static_cast<size_t>(capacity));
    if (ParseDescriptor(text, fixed.data(), capacity) != count)
        __builtin_trap();
    for (int i = 0; i < capacity; ++i) {
        const DescriptorRecord expected =
            i < count ? parse.records[static_cast<size_t>(i)] : DescriptorRecord{};
        if (std::memcmp(&expected, &fixed[static_cast<size_t>(i)], sizeof(DescriptorRecord)) != 0)
            __builtin_trap();
    }

    for (int i = 0; i < count; ++i) {
        DescriptorRecord& record = parse.records[static_cast<size_t>(i)];
        LookUpTargets(text, i, record);
        RemoveTrailingLineFeeds(record);
        if (record.importTargets > 7 || record.playTarget < 0 || record.playTarget > 4)
            __builtin_trap();
        std::string url = AssembleDownloadUrl(record, settings);
        if (record.assembleUrl[sizeof(record.assembleUrl) - 1] != '\0')
            __builtin_trap();
        DescribeUnsafeRecord(record);
        IsSafeDescriptorValue(url);
        IsWebAddress(url);
        FormatDescriptorText(record);
        DescriptorFileName(record);
    }
    return 0;
}
