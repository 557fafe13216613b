#pragma once
// What a download row shows for an entry's state, and where: the status
// headline, the three link slots and the row's geometry. Free of Windows
// headers so that the rules can be checked on their own.
#include <array>

struct RowState {
    bool cancelled = false, downloaded = false, paused = false, processing = false,
         waiting = false, failed = false;
    bool started = false;  // its transfer thread has started
    bool hasData = false;  // some bytes (or a total) have arrived
    int retryStreak = 0;
};

enum class RowLink { kNone, kPause, kCancel, kHelp, kResume, kRetry, kClear, kFind, kPlay };

// Top, middle and bottom slot.
using RowLinks = std::array<RowLink, 3>;
RowLinks LinksFor(const RowState& state);

enum class RowHeadline {
    kErrorText,      // the engine's text, else "Downloading error"
    kQueued,
    kPaused,
    kCompletedText,  // the engine's text, else "Completed"
    kSendingRequest,
    kTransferText,   // the engine's text, else "Downloading..."
    kCanceled,
};
RowHeadline HeadlineFor(const RowState& state);
// Failed, waiting and paused headlines are drawn in red.
bool HeadlineIsAlert(const RowState& state);

struct RowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct RowGeometry {
    RowRect picture;            // the cover's slot
    RowRect headline;           // status, first line
    RowRect name;               // display name, second line
    RowRect bar;                // progress bar or, when downloaded, the transfer line
    RowRect transferLine;       // below the bar
    RowRect remainingLine;      // below the transfer line
    RowRect icon;               // 16 x 16 format icon
    std::array<RowRect, 3> links;
};

// nameHeight and linkHeight are the line heights of the display-name and
// link fonts; linkWidth the link column's width.
int RowHeight(int nameHeight, int linkHeight);
RowGeometry LayOutRow(const RowRect& row, int nameHeight, int linkHeight, int linkWidth);
