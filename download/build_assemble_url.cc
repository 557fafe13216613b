#include "download/build_assemble_url.h"

#include "app/settings_values.h"
#include "win/text.h"

namespace {

// Settings are UTF-16 in the registry and the URL is bytes: UTF-8, so that
// the transfer's conversion back to UTF-16 gives the setting as stored.
std::string ReadSetting(const CStringSetting& setting, const char* defaultValue)
{
    return WideToUtf8(GetSettingString(L"", setting.name, Utf8ToWide(defaultValue)));
}

} // namespace

std::string BuildAssembleUrl(DescriptorRecord& record)
{
    CAssemblySettings settings;
    if (IsEnhancedFormat(record)) {
        settings.script = ReadSetting(Settings::QaxAssemblyScript, kDefaultQaxAssemblyScript);
        settings.fullUrl = ReadSetting(Settings::QaxAssemblyFullUrl, "");
    } else {
        settings.script = ReadSetting(Settings::AssemblyScript, kDefaultAssemblyScript);
        settings.fullUrl = ReadSetting(Settings::AssemblyFullUrl, "");
    }
    return AssembleDownloadUrl(record, settings);
}
