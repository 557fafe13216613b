#pragma once
// Players keep a title's last playback position in a small "*.pos" file.
// The program keeps them all in one hidden folder, out of the user's way.
#include <string>

// The folder named by "PlaybackPosDir" in the machine key when it exists;
// otherwise "Quorva\Playback Positions" in the documents folder, created
// hidden and stored there. Ends in a backslash; false when there is none.
bool GetPlaybackPositionsFolder(std::wstring& folder);

// Moves every "*.pos" file of the download folder and of the program's
// folder into the playback-positions folder, hidden and system. A file that
// cannot be moved stays where it is (logged); false when any stayed or
// there is no positions folder.
bool GatherPlaybackPositionFiles();
