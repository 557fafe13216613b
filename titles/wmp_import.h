#pragma once
// Import of a title into the Windows Media Player library and a playlist,
// through a remotely hosted player control; starting the full player.
#include "download/download_status.h"
#include "titles/title_record.h"

#include <string>

// Adds the title file to the player's library and to the named playlist,
// sets the media's attributes from the title, places the cover as album art
// and, with start, hands the title to the full player (playing it with
// play). status may be null. 1 when done or nothing is to be done (no
// player 10 or later, a title of the old format), 0 on a failure.
int ImportIntoWMP(IQDMDownloadStatus* status, const std::wstring& playlistName,
                  const std::wstring& titlePath, const CTitleRecord& title,
                  const std::wstring& coverImagePath, bool start, bool play);

// Runs the full player with the file, as the player's registration names it.
bool StartWMP(const std::wstring& filePath);

// Whether the player's wmp.dll in the system folder is version 10 or later.
bool IsWMP10OrLaterInstalled();
// The same test for a given copy of the player's library file.
bool IsWMP10OrLater(const std::wstring& wmpDllPath);
