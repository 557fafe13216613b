#pragma once
// Adding a downloaded title to the iTunes library through iTunes' automation
// server, into the playlist "Quorva", with album, comment, track numbering
// and cover art.
#include "download/download_status.h"
#include "titles/title_record.h"

#include <string>

// 1 when the title went into iTunes or there was nothing to do (iTunes is
// not installed, or the title is of the old format and the format warning
// was shown instead); 0 for a failure the caller reports. status may be null.
// Runs on a COM apartment thread with a message loop.
int ImportIntoITunes(IQDMDownloadStatus* status, const std::wstring& titlePath,
                     const std::wstring& coverImagePath, const CTitleRecord& title, bool play);

// iTunes' automation class is registered.
bool IsITunesPresent();
// Starts iTunes when no process runs it; status (may be null) is told so.
bool EnsureITunesRunning(IQDMDownloadStatus* status);
// Runs iTunes' automation server, with argument (a file) when not empty, and
// waits until it is ready for input.
bool StartITunes(const std::wstring& argument);
