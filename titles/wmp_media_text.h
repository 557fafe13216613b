#pragma once
// Text rules of the player import: the release date the player takes, the
// genre a title gets, and the album-art file name. No Windows header here.
#include "titles/wmp_import_resource_ids.h"

#include <string>

// "12-MAR-2004" -> "12/3/2004"; text with fewer than two dashes -> "1/1/"
// and the text; a month name that is not one -> empty; empty -> empty.
std::wstring ReleaseDateFromPublicationDate(const std::wstring& publicationDate);

// The string resource of the genre for a title without a genre of its own:
// audio books ("BK_" product identifiers, in either case) or spoken word.
unsigned GenreStringIdForProduct(const std::string& productId);

// The player's tracking identifier made safe to use as a file name inside
// the art folder: characters that could leave the folder or are not allowed
// in a name become "_". Empty when the identifier is empty.
std::wstring AlbumArtFileName(const std::wstring& trackingId);

// The tracking identifier without its braces (its first and last
// characters); empty when it is shorter than that.
std::wstring TrackingIdWithoutBraces(const std::wstring& trackingId);
