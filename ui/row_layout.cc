/*
 * Pure rules that turn a row's state flags into its three links and its headline, and turn the
 * row's rectangle and font metrics into positions for each part it draws. The checks run in a
 * fixed order and the first match wins when several flags are set: for links downloaded outranks
 * failed, and for the headline a cancel without failure comes first.
 */
#include "ui/row_layout.h"

#include <algorithm>

RowLinks LinksFor(const RowState& state)
{
    using L = RowLink;
    if (state.downloaded)
        return {L::kFind, L::kClear, L::kPlay};
    // A failed row offers Cancel after a retry has run and Clear otherwise: retryStreak 2 gives
    // Help, Retry, Cancel; 0 gives Help, Retry, Clear.
    if (state.failed)
        return {L::kHelp, L::kRetry, state.retryStreak > 0 ? L::kCancel : L::kClear};
    if (state.cancelled)
        return {L::kNone, L::kRetry, L::kClear};
    if (state.paused)
        return {L::kNone, L::kResume, L::kCancel};
    if (state.waiting)
        return {L::kNone, L::kNone, L::kCancel};
    // The title is complete and its imports run: nothing left to stop.
    if (state.processing)
        return {L::kNone, L::kNone, L::kNone};
    return {L::kNone, L::kPause, L::kCancel};
}

RowHeadline HeadlineFor(const RowState& state)
{
    // A row both cancelled and failed falls through to the error text.
    if (state.cancelled && !state.failed)
        return RowHeadline::kCanceled;
    if (state.failed)
        return RowHeadline::kErrorText;
    if (state.waiting)
        return RowHeadline::kQueued;
    if (state.paused)
        return RowHeadline::kPaused;
    if (state.downloaded)
        return RowHeadline::kCompletedText;
    // Started with no bytes yet reads as sending the request; any other remaining state shows the
    // transfer text.
    if (state.started && !state.hasData)
        return RowHeadline::kSendingRequest;
    return RowHeadline::kTransferText;
}

bool HeadlineIsAlert(const RowState& state)
{
    RowHeadline headline = HeadlineFor(state);
    return headline == RowHeadline::kErrorText || headline == RowHeadline::kQueued ||
           headline == RowHeadline::kPaused;
}

int RowHeight(int nameHeight, int linkHeight)
{
    // Rows never drop below 90 pixels: name 16 and link 13 give 32 + 39 + 40 = 111, while 10 and
    // 10 give exactly 90.
    return std::max(90, 2 * nameHeight + 3 * linkHeight + 40);
}

RowGeometry LayOutRow(const RowRect& row, int nameHeight, int linkHeight, int linkWidth)
{
    constexpr int kPictureWidth = 80, kTextIndent = 85, kMargin = 5, kRightGap = 15;
    RowGeometry g;
    const int height = row.bottom - row.top;
    g.picture = {row.left, row.top + kMargin, row.left + kPictureWidth, row.bottom - kMargin};

    const int linkRight = row.right - kMargin;
    const int linkLeft = linkRight - linkWidth;
    // The link column is centred as if it held five link lines and 10 pixels; a 111-pixel row with
    // link height 13 puts the three slots at +18, +41 and +64.
    int slotTop = row.top + (height - 5 * linkHeight - 10) / 2;
    for (RowRect& slot : g.links) {
        slot = {linkLeft, slotTop, linkRight, slotTop + linkHeight};
        slotTop += linkHeight + 10;
    }

    const int textLeft = row.left + kTextIndent;
    // Clamping to textLeft keeps narrow rows from giving text boxes of negative width; the
    // headline alone reaches past the links to the right gap.
    const int textRight = std::max(textLeft, linkLeft - kRightGap);
    int top = row.top + kMargin;
    g.headline = {textLeft, top, std::max(textLeft, row.right - kRightGap), top + linkHeight};
    top = g.headline.bottom + kMargin;
    g.name = {textLeft, top, textRight, top + nameHeight};
    top = g.name.bottom + kMargin;
    g.bar = {textLeft, top, textRight, top + nameHeight};
    // The transfer and remaining lines stack straight under the bar with no margin.
    g.transferLine = {textLeft, g.bar.bottom, textRight, g.bar.bottom + linkHeight};
    g.remainingLine = {textLeft, g.transferLine.bottom, textRight, g.transferLine.bottom + linkHeight};
    // A 16 by 16 box inset 2 pixels from the row's top right corner.
    g.icon = {row.right - 18, row.top + 2, row.right - 2, row.top + 18};
    return g;
}
