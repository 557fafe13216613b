/*
 * Builds the storage names used in the content file and decides whether a product identifier
 * belongs in its parent title's folder. Names are cut with substr, so shorter inputs pass through
 * whole.
 */
#include "titles/quorva_manager_names.h"

#include <algorithm>
#include <cctype>

std::wstring ItemStorageBaseName(const std::wstring& productId)
{
    return productId.substr(0, kItemStorageNameChars);
}

std::wstring NumberedItemStorageName(const std::wstring& baseName, int number)
{
    return baseName + L"(" + std::to_wstring(number) + L")";
}

std::wstring CutItemStorageName(const std::wstring& name)
{
    return name.substr(0, kItemStorageNameChars);
}

std::wstring FolderStorageName(const std::wstring& parentTitle)
{
    std::wstring name = parentTitle.substr(0, kFolderStorageNameChars);
    const std::wstring forbidden = L"/\\:*?\"<>|";
    // For example, "Part 1: A/B" becomes "Part 1_ A_B".
    std::replace_if(
        name.begin(), name.end(), [&](wchar_t c) { return forbidden.find(c) != std::wstring::npos; },
        L'_');
    return name;
}

namespace {

void RemoveEvery(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

} // namespace

bool ProductIdBelongsInParentFolder(const std::string& productId)
{
    std::string id = productId;
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    RemoveEvery(id, "_mp332");
    RemoveEvery(id, "_qax");
    // After lower-casing and stripping, "ABC123_MP332" becomes "abc123", which ends in a digit, so
    // the result is true. "abc_en" ends in 'n', so it gives false. An identifier made only of the
    // suffixes becomes empty and gives true.
    return id.empty() || id.back() < 'a' || id.back() > 'z';
}
