#pragma once
// The media's attributes in the player's library, set from the title, and
// the album-art file the player shows for it.
#include "titles/title_record.h"

#include <string>
#include <wmp.h>

// Sets every attribute the player does not hold read-only, in the order the
// player's views expect, then writes the album art. Returns the media's
// tracking identifier without its braces.
std::wstring SetMediaAttributes(IWMPMedia* media, const CTitleRecord& title,
                                const std::wstring& coverImagePath);

// The folder where the player looks for album art, created when missing,
// with a trailing backslash; empty when there is no local application-data
// folder.
std::wstring AlbumArtFolder();
