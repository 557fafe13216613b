/*
 * Pure text rules for the player import, with no Windows calls. They turn a publication date into
 * the player's day/month/year form, pick the genre string by product prefix, make a tracking
 * identifier usable as a file name and strip its braces.
 */
#include "titles/wmp_media_text.h"

#include <cwctype>

namespace {

const wchar_t* const kMonths[] = {L"JAN", L"FEB", L"MAR", L"APR", L"MAY", L"JUN",
                                  L"JUL", L"AUG", L"SEP", L"OCT", L"NOV", L"DEC"};

bool EqualsIgnoringCase(const std::wstring& text, const wchar_t* other)
{
    size_t i = 0;
    for (; i < text.size() && other[i] != L'\0'; ++i) {
        if (std::towupper(text[i]) != std::towupper(other[i]))
            return false;
    }
    // Both texts must end together, so "MARCH" does not match "MAR".
    return i == text.size() && other[i] == L'\0';
}

} // namespace

std::wstring ReleaseDateFromPublicationDate(const std::wstring& publicationDate)
{
    if (publicationDate.empty())
        return std::wstring();
    size_t first = publicationDate.find(L'-');
    size_t last = publicationDate.rfind(L'-');
    // Text with no dash or only one dash is taken as a bare year. For example "2004" gives
    // "1/1/2004".
    if (first == std::wstring::npos || first == last)
        return L"1/1/" + publicationDate;
    // For "12-MAR-2004", first is 2 and last is 6. The month "MAR" is at index 2, so the result is
    // "12/3/2004".
    std::wstring month = publicationDate.substr(first + 1, last - first - 1);
    for (int i = 0; i < 12; ++i) {
        if (EqualsIgnoringCase(month, kMonths[i]))
            return publicationDate.substr(0, first) + L"/" + std::to_wstring(i + 1) + L"/" +
                   publicationDate.substr(last + 1);
    }
    return std::wstring();
}

unsigned GenreStringIdForProduct(const std::string& productId)
{
    // "bk_" and "BK_" both mark an audio book. Ids shorter than three characters are spoken word.
    bool audioBook = productId.size() >= 3 && (productId[0] == 'b' || productId[0] == 'B') &&
                     (productId[1] == 'k' || productId[1] == 'K') && productId[2] == '_';
    return audioBook ? IDS_GENRE_AUDIO_BOOK : IDS_GENRE_SPOKEN_WORD;
}

std::wstring AlbumArtFileName(const std::wstring& trackingId)
{
    std::wstring name = trackingId;
    for (wchar_t& c : name) {
        // Control characters below 32 and the characters Windows forbids in names are replaced, so
        // no separator can leave the folder.
        if (c < 32 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            c = L'_';
    }
    // A name made only of dots would name the folder itself or its parent.
    if (name.find_first_not_of(L'.') == std::wstring::npos)
        return std::wstring();
    return name;
}

std::wstring TrackingIdWithoutBraces(const std::wstring& trackingId)
{
    // A one-character identifier also gives empty text.
    return trackingId.size() < 2 ? std::wstring() : trackingId.substr(1, trackingId.size() - 2);
}
