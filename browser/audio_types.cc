// The maker's audio types for Windows Media Player and the portable-device
// format map, and the low-risk list that spares the descriptor a prompt.
#include "browser/file_types.h"

#include "browser/logged_registry.h"

#include <string>

namespace {

const wchar_t kPlayerExtensionsPath[] = L"SOFTWARE\\Microsoft\\Multimedia\\WMPlayer\\Extensions\\";
const wchar_t kUserPlayerExtensionsPath[] = L"Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\";
const wchar_t kPlayerMimeTypesPath[] = L"Software\\Microsoft\\Multimedia\\WMPlayer\\MIME Types\\";
const wchar_t kPortableDeviceFormatsPath[] = L"SOFTWARE\\Microsoft\\Windows Portable Devices\\FormatMap\\";
const wchar_t kLowRiskPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies\\Associations";
const wchar_t kAudioContentType[] = L"{4AD2C85E-5E2D-45E5-8864-4F229E3C6CF0}";

} // namespace

// WriteRowLogged's result is not checked: a failed write shows only in the log, the second root is
// still tried, and TRUE comes back.
BOOL RegisterLowRiskTypes()
{
    // The list is replaced as a whole: ".qdh" alone.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        WriteRowLogged(root, kLowRiskPath, {CRegValue::Text(L"LowRiskFileTypes", L".qdh")});
    return TRUE;
}

bool RegisterAudioType(const wchar_t* extension, const wchar_t* mimeType, DWORD formatCode,
                       const wchar_t* portableDeviceFormat)
{
    // "qa" becomes ".qa". The dotted form names the keys, while the MLS list at the second row
    // takes the bare extension as its value name.
    const std::wstring dotted = std::wstring(L".") + extension;
    // Each WriteRowLogged fails only when its key cannot be created. A value that cannot be set is
    // logged and the row finishes, so reaching the end says nothing about individual values.
    if (!WriteRowLogged(HKEY_LOCAL_MACHINE, kPlayerExtensionsPath + dotted,
                        {CRegValue::Text(L"AlreadyRegistered", L"yes"),
                         CRegValue::Text(L"Extension.Handler", L"QAFFile"),
                         CRegValue::Text(L"Extension.MIME", mimeType),
                         CRegValue::Text(L"MCIHandler", L"Audio"),
                         CRegValue::Text(L"MediaType.Description", L"Quorva Audio"),
                         CRegValue::Text(L"MediaType.DescriptionID", L"9998"),
                         CRegValue::Text(L"MediaType.Icon", L"wmplayer.exe,-120"),
                         CRegValue::Text(L"PerceivedType", L"audio"),
                         CRegValue::Dword(L"Permissions", 15),
                         CRegValue::Text(L"ReplaceApps",
                                         L"wmplayer.exe|mplayer2.exe|amovie.ocx|iexplore.exe"),
                         CRegValue::Dword(L"Runtime", 7),
                         CRegValue::Text(L"UserApprovedOwning", L"yes"),
                         CRegValue::Dword(L"FormatCode", formatCode)}))
        return false;
    if (!WriteRowLogged(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions",
                        {CRegValue::Text(extension, L"audio")}))
        return false;
    if (!WriteRowLogged(HKEY_CLASSES_ROOT, dotted, {CRegValue::Text(L"PerceivedType", L"audio")}))
        return false;

    // The per-user row leaves out FormatCode for kNoAudioFormatCode. For ".qa" with 0xB904 it
    // holds three values: FormatCode, Permissions and Runtime.
    std::vector<CRegValue> playerValues;
    if (formatCode != kNoAudioFormatCode)
        playerValues.push_back(CRegValue::Dword(L"FormatCode", formatCode));
    playerValues.push_back(CRegValue::Dword(L"Permissions", 15));
    playerValues.push_back(CRegValue::Dword(L"Runtime", 7));
    if (!WriteRowLogged(HKEY_CURRENT_USER, kUserPlayerExtensionsPath + dotted, playerValues))
        return false;

    // One MIME entry serves both extensions, whichever registers it.
    if (!WriteRowLogged(HKEY_LOCAL_MACHINE, kPlayerMimeTypesPath + std::wstring(mimeType),
                        {CRegValue::Text(L"", L"Quorva Audio File"),
                         CRegValue::Text(L"AlreadyRegistered", L"yes"),
                         CRegValue::Text(L"Extension.Key", L".qax"),
                         CRegValue::Text(L"Extensions.CommaSep", L"qax,qa"),
                         CRegValue::Text(L"Extensions.SpaceSep", L"*.qax *.qa")}))
        return false;

    // A null format skips the portable-device map. The player, class and MIME rows are written by
    // then, so true means each of their keys could be created.
    if (portableDeviceFormat == nullptr)
        return true;
    return WriteRowLogged(HKEY_LOCAL_MACHINE, kPortableDeviceFormatsPath + dotted,
                          {CRegValue::Text(L"ContentType", kAudioContentType),
                           CRegValue::Text(L"Format", portableDeviceFormat)});
}

bool RegisterQuorvaAudioTypes()
{
    // Both calls run before their results are combined, so ".qax" is still registered when ".qa"
    // fails; combining the calls directly with && would skip it.
    bool qa = RegisterAudioType(L"qa", L"audio/qa", 0xB904, L"{B9040000-AE6C-4804-98BA-C57B46965FE7}");
    bool qax = RegisterAudioType(L"qax", L"audio/vnd.quorva.qax", 0xB301, nullptr);
    return qa && qax;
}
