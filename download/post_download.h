#pragma once
// What happens to a title once its file is complete: it must open as an
// audio title, then it goes into the customer's players in the order the
// store's page and the settings ask for, and each import is reported.
class CDownloadEntry;

// On the post-download worker (a COM apartment). False when the file was
// no title (it is deleted and the user told); true otherwise, whatever the
// imports did (each failure is reported on its own).
bool RunPostDownload(CDownloadEntry& entry);

// Whether the title may go into the installed QuorvaManager: an enhanced
// title needs 5.1.0.3 or later, and the user is asked to upgrade an older
// one first (Cancel skips that import).
bool CheckLibraryVersion(const CDownloadEntry& entry);

// The Play link: in iTunes when the customer imports there, else in
// Windows Media Player.
void PlayDownloadedTitle(const CDownloadEntry& entry);
