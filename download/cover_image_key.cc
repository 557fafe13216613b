/*
 * Turns a product id into the names the store uses for its cover images: a shortened key for local
 * files, an upper-case path for the content host, and a check that either name can stand in a file
 * name and a URL.
 */
#include "download/cover_image_key.h"

#include <cctype>

namespace {

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool EndsWithMarketCode(const std::string& key)
{
    if (key.size() < 2)
        return false;
    std::string code;
    for (char c : key.substr(key.size() - 2))
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code == "de" || code == "fr" || code == "uk";
}

} // namespace

std::string CoverImageKey(const std::string& productId)
{
    std::string key = productId;
    for (const char* suffix : {"_mp332", "_acelp85", "_acelp16", "_rev1", "_qax"}) {
        const std::string text = suffix;
        // Each search resumes at the point of the last erase, so text that the erase joins
        // together is checked again.
        for (size_t at = key.find(text); at != std::string::npos; at = key.find(text, at))
            key.erase(at, text.size());
    }
    if (key.size() <= 2)
        return key;
    std::string market;
    if (EndsWithMarketCode(key)) {
        market = key.substr(key.size() - 2);
        key.erase(key.size() - 2);
    }
    // For example, "abc123xyde" first sets the market "de" aside. "abc123xy" then loses "xy"
    // because 'x' is lower-case, which gives "abc123de".
    if (key.size() >= 2 && IsLowerLetter(key[key.size() - 2]))
        key.erase(key.size() - 2);
    else if (!key.empty() && IsLowerLetter(key.back()))
        key.pop_back();
    return key + market;
}

std::string CoverContentId(const std::string& productId)
{
    std::string id;
    for (char c : productId)
        id += c == '_' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

bool IsSafeCoverName(const std::string& text)
{
    if (text.empty() || text.find("..") != std::string::npos)
        return false;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}
