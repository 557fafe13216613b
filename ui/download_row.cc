/*
 * Draws one download list row from its entry and keeps that row's tooltips and link clicks in step
 * with what was drawn. Draw reads the entry's flags into a RowState once, lays out a RowGeometry
 * from the item rectangle, and passes both to each Draw step, so every part of a paint uses the
 * same snapshot. The steps that register tooltips, and DrawLinks, update m_tools, m_toolRects,
 * m_toolTexts and m_links. MoveTools and LinkAt later read that state, so they act on the row as
 * it was last drawn. Clicks become messages posted to the entry's window.
 */
#include "ui/download_row.h"

#include "app/duration_text.h"
#include "app/resource_ids.h"
#include "app/size_text.h"
#include "download/download_entry.h"
#include "download/window_messages.h"
#include "ui/qdm_tooltip.h"
#include "ui/row_resources.h"
#include "win/resources.h"
#include "win/text.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr COLORREF kOddRowColour = RGB(246, 245, 237);
constexpr COLORREF kGrey = RGB(151, 152, 147);
constexpr COLORREF kAlertColour = RGB(227, 43, 33);
constexpr COLORREF kTextColour = RGB(31, 31, 31);
constexpr COLORREF kLinkColour = RGB(4, 91, 251);
constexpr COLORREF kSeparatorDark = RGB(214, 212, 202);
constexpr COLORREF kSeparatorLight = RGB(236, 235, 228);

struct LinkInfo {
    UINT textId, tipId, message;
};

// Maps a link to its label, tooltip and posted message. Retry and Resume both post
// UM_RESUME_DOWNLOAD. kNone gives all zeros, and DrawLinks takes the zero textId to mean an empty
// slot.
LinkInfo InfoOf(RowLink link)
{
    switch (link) {
    case RowLink::kPause: return {IDS_LINK_PAUSE, IDS_TIP_PAUSE, UM_PAUSE_DOWNLOAD};
    case RowLink::kCancel: return {IDS_LINK_CANCEL, IDS_TIP_CANCEL, UM_CANCEL_DOWNLOAD};
    case RowLink::kHelp: return {IDS_LINK_HELP, IDS_TIP_ERROR_HELP, UM_ERROR_HELP};
    case RowLink::kResume: return {IDS_LINK_RESUME, IDS_TIP_RESUME, UM_RESUME_DOWNLOAD};
    case RowLink::kRetry: return {IDS_LINK_RETRY, IDS_TIP_RETRY, UM_RESUME_DOWNLOAD};
    case RowLink::kClear: return {IDS_LINK_CLEAR, IDS_TIP_CLEAR, UM_CLEAR_DOWNLOAD};
    case RowLink::kFind: return {IDS_LINK_FIND, IDS_TIP_FIND, UM_FIND_FILE};
    case RowLink::kPlay: return {IDS_LINK_PLAY, IDS_TIP_PLAY, UM_PLAY_TITLE};
    case RowLink::kNone: break;
    }
    return {0, 0, 0};
}

RECT ToRect(const RowRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour,
    // which is restored afterwards so later text keeps the caller's setting.
    COLORREF old = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

void DrawLine(HDC dc, const RECT& item, int y, COLORREF colour)
{
    RECT line = {item.left, y, item.right, y + 1};
    FillSolid(dc, line, colour);
}

void DrawTextIn(HDC dc, HFONT font, COLORREF colour, const std::wstring& text, RECT rect, UINT format)
{
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, colour);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                format | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

// Stretches the whole picture over target.
void StretchPicture(HDC dc, HBITMAP picture, const RECT& target)
{
    // A null picture, or a target with no width or height such as a progress of 0 percent, draws
    // nothing.
    if (!picture || target.right <= target.left || target.bottom <= target.top)
        return;
    BITMAP info = {};
    ::GetObjectW(picture, sizeof(info), &info);
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, picture);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

bool UserLanguageIsGerman()
{
    // Compares only the primary language, so every regional variant of German counts.
    return PRIMARYLANGID(::GetUserDefaultLangID()) == LANG_GERMAN;
}

// Each row takes the next value as its key, so tooltip ids from different rows do not collide.
unsigned g_nextRowKey = 1;

} // namespace

std::wstring DownloadedLineText(uint64_t bytes, int64_t completionTime, bool dateFirst)
{
    std::wstring date;
    std::time_t time = static_cast<std::time_t>(completionTime);
    // If the time cannot be converted, or the formatted date does not fit the buffer (wcsftime
    // returns 0), the date stays empty and the size is still shown.
    if (const std::tm* local = std::localtime(&time)) {
        wchar_t buffer[128] = L"";
        if (std::wcsftime(buffer, 128, LoadResString(IDS_ROW_DATE_FORMAT).c_str(), local))
            date = buffer;
    }
    const std::wstring size = FormatSizeText(bytes);
    const std::wstring format = LoadResString(IDS_ROW_DOWNLOADED_ON);
    // The same format string gets its two arguments in swapped order, so it must take two string
    // arguments.
    return dateFirst ? FormatPlatform(format.c_str(), date.c_str(), size.c_str())
                                  : FormatPlatform(format.c_str(), size.c_str(), date.c_str());
}

std::wstring DownloadedLineText(uint64_t bytes, int64_t completionTime)
{
    return DownloadedLineText(bytes, completionTime, UserLanguageIsGerman());
}

std::wstring TransferredLineText(uint64_t bytesSoFar, uint64_t totalBytes)
{
    return FormatPlatform(LoadResString(IDS_ROW_TRANSFERRED).c_str(), FormatSizeText(bytesSoFar).c_str(),
                          FormatSizeText(totalBytes).c_str());
}

CDownloadRow::CDownloadRow(CDownloadEntry& entry, const CRowResources& resources, CQDMToolTipCtrl& tips)
    : m_entry(entry), m_resources(resources), m_tips(tips), m_key(g_nextRowKey++)
{
    // The worker decodes the picture at the size the row shows it.
    m_entry.Cover()->SetSide(std::max(80, m_resources.RowHeight() - 10));
}

CDownloadRow::~CDownloadRow() = default;

RowState CDownloadRow::State() const
{
    CDownloadEntry::CFlags flags = m_entry.Flags();
    CDownloadEntry::CProgress progress = m_entry.Progress();
    RowState state;
    state.cancelled = flags.cancelled;
    state.downloaded = flags.downloaded;
    state.paused = flags.paused;
    // A downloaded entry never counts as processing, even if its processing flag is still set.
    state.processing = flags.processing && !flags.downloaded;
    state.waiting = flags.waiting;
    state.failed = flags.error;
    state.started = m_entry.IsRunning();
    state.hasData = progress.totalBytes > 0 || progress.bytesDownloaded > 0;
    state.retryStreak = m_entry.RetryStreak();
    return state;
}

UINT_PTR CDownloadRow::ToolId(int kind) const
{
    // Each row has 8 ids, and the five tool kinds (0 to 4) fit in them. For example, key 3 and
    // kind 2 give id 26.
    return static_cast<UINT_PTR>(m_key) * 8 + kind;
}

RowGeometry CDownloadRow::Geometry(const RECT& item) const
{
    return LayOutRow({item.left, item.top, item.right, item.bottom}, m_resources.NameHeight(),
                     m_resources.LinkHeight(), m_resources.LinkWidth());
}

RECT CDownloadRow::ToolRect(const RowGeometry& g, int kind) const
{
    if (kind == kNameTool)
        return ToRect(g.name);
    if (kind == kFileTool)
        return ToRect(g.bar);
    // Link kinds start at kFirstLinkTool, so kind 2 is link slot 0.
    return ToRect(g.links[kind - kFirstLinkTool]);
}

void CDownloadRow::SetTool(HWND list, int kind, const RECT& rect, const std::wstring& text)
{
    // Returns early when the tool is already registered with the same rectangle and text, so
    // repaints during a transfer do not touch the tooltip control.
    if ((m_tools & (1u << kind)) && ::EqualRect(&m_toolRects[kind], &rect) && m_toolTexts[kind] == text)
        return;
    m_tips.SetRectTool(list, ToolId(kind), rect, text);
    m_tools |= 1u << kind;
    m_toolRects[kind] = rect;
    m_toolTexts[kind] = text;
}

void CDownloadRow::DropTool(HWND list, int kind)
{
    if (m_tools & (1u << kind))
        m_tips.RemoveTool(list, ToolId(kind));
    // Clearing the bit also clears it for a tool that was never registered. SetTool will then
    // register it again in full.
    m_tools &= ~(1u << kind);
}

void CDownloadRow::MoveTools(HWND list, const RECT& item)
{
    RowGeometry g = Geometry(item);
    // Covers the name tool, the file tool and the three link slots. Only registered tools get
    // their rectangle recomputed, and their text is kept.
    for (int kind = kNameTool; kind < kFirstLinkTool + 3; ++kind) {
        if (m_tools & (1u << kind)) {
            m_toolRects[kind] = ToolRect(g, kind);
            m_tips.MoveRectTool(list, ToolId(kind), m_toolRects[kind]);
        }
    }
}

void CDownloadRow::RemoveTools(HWND list)
{
    for (int kind = kNameTool; kind < kFirstLinkTool + 3; ++kind)
        DropTool(list, kind);
}

void CDownloadRow::Draw(HDC dc, HWND list, const RECT& item, int rowIndex)
{
    const RowState state = State();
    const RowGeometry g = Geometry(item);
    ::SetBkMode(dc, TRANSPARENT);
    // The background is painted first because the steps after it draw on top. The transparent
    // background mode set above keeps text from filling its own box.
    DrawBackground(dc, item, rowIndex);
    DrawPicture(dc, g);
    DrawHeadline(dc, g, state);
    DrawName(dc, list, g, state);
    DrawThirdLine(dc, list, g, state);
    DrawRemainingLine(dc, g, state);
    if (HICON icon = m_resources.FormatIcon(m_entry.FormatIcon()))
        ::DrawIconEx(dc, g.icon.left, g.icon.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
    DrawLinks(dc, list, g, state);
}

void CDownloadRow::DrawBackground(HDC dc, const RECT& item, int rowIndex) const
{
    FillSolid(dc, item, rowIndex % 2 ? kOddRowColour : RGB(255, 255, 255));
    DrawLine(dc, item, item.bottom - 2, kSeparatorDark);
    DrawLine(dc, item, item.bottom - 1, kSeparatorLight);
}

void CDownloadRow::DrawPicture(HDC dc, const RowGeometry& g) const
{
    // Only what the worker has handed over: images are never read or
    // decoded on this thread.
    HBITMAP picture = m_entry.Cover()->Bitmap();
    // If the worker has not handed over a picture yet, the shared placeholder is shown instead.
    if (!picture)
        picture = m_resources.PlaceholderPicture();
    BITMAP info = {};
    if (!picture || !::GetObjectW(picture, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    const int slotWidth = g.picture.right - g.picture.left, slotHeight = g.picture.bottom - g.picture.top;
    int width = info.bmWidth, height = info.bmHeight;
    // Pictures that fit are drawn at their own size and never enlarged. Example: a 200 by 100
    // picture in an 80 by 70 slot compares 14000 with 8000, so it becomes 80 by 40 and is centred
    // 15 pixels down.
    if (width > slotWidth || height > slotHeight) {
        // Larger pictures shrink to fit, keeping their shape.
        if (width * slotHeight > height * slotWidth) {
            height = height * slotWidth / width;
            width = slotWidth;
        } else {
            width = width * slotHeight / height;
            height = slotHeight;
        }
    }
    const int left = g.picture.left + (slotWidth - width) / 2, top = g.picture.top + (slotHeight - height) / 2;
    StretchPicture(dc, picture, {left, top, left + width, top + height});
}

void CDownloadRow::DrawHeadline(HDC dc, const RowGeometry& g, const RowState& state) const
{
    std::wstring text;
    const std::wstring engineText = m_entry.StatusText();
    switch (HeadlineFor(state)) {
    case RowHeadline::kErrorText:
        // The engine's own status text is used when it has one. The resource string is only a
        // fallback.
        text = engineText.empty() ? LoadResString(IDS_STATUS_DOWNLOAD_ERROR) : engineText;
        break;
    case RowHeadline::kQueued: text = LoadResString(IDS_STATUS_QUEUED); break;
    case RowHeadline::kPaused: text = LoadResString(IDS_STATUS_PAUSED); break;
    case RowHeadline::kCompletedText:
        text = engineText.empty() ? LoadResString(IDS_STATUS_COMPLETED) : engineText;
        break;
    case RowHeadline::kSendingRequest: text = LoadResString(IDS_STATUS_SENDING_REQUEST); break;
    case RowHeadline::kTransferText:
        text = engineText.empty() ? LoadResString(IDS_STATUS_DOWNLOADING) : engineText;
        break;
    case RowHeadline::kCanceled: text = LoadResString(IDS_STATUS_CANCELED); break;
    }
    // HeadlineFor picks the text, while HeadlineIsAlert separately decides whether it is drawn in
    // red.
    DrawTextIn(dc, m_resources.NormalFont(), HeadlineIsAlert(state) ? kAlertColour : kTextColour, text,
               ToRect(g.headline), DT_LEFT | DT_VCENTER | DT_WORD_ELLIPSIS);
}

namespace {

// A finished title's text has a line per fact; the row has one line.
std::wstring OnOneLine(const std::wstring& text)
{
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each run of line breaks becomes two spaces. For example, "Title\r\nYear" becomes "Title
        // Year", because the '\n' follows a space and is dropped. Breaks before any text add
        // nothing.
        if (text[i] != L'\r' && text[i] != L'\n') {
            line += text[i];
        } else if (!line.empty() && line.back() != L' ') {
            line += L"  ";
        }
    }
    return line;
}

} // namespace

void CDownloadRow::DrawName(HDC dc, HWND list, const RowGeometry& g, const RowState& state)
{
    const std::wstring fullText = m_entry.InfoText();
    const std::wstring name = OnOneLine(fullText);
    const RECT rect = ToRect(g.name);
    HGDIOBJ old = ::SelectObject(dc, m_resources.NameFont());
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    ::SelectObject(dc, old);
    DrawTextIn(dc, m_resources.NameFont(), state.cancelled ? kGrey : kTextColour, name, rect,
               DT_LEFT | DT_VCENTER | DT_WORD_ELLIPSIS);
    // The name is measured in the name font, and a tooltip with the full multi-line text appears
    // only when the name is cut off.
    if (extent.cx > rect.right - rect.left)
        SetTool(list, kNameTool, rect, fullText);
    else
        DropTool(list, kNameTool);
}

void CDownloadRow::DrawThirdLine(HDC dc, HWND list, const RowGeometry& g, const RowState& state)
{
    // Once downloaded, the bar's place shows the downloaded line, with a tooltip naming the final
    // path.
    if (state.downloaded) {
        SetTool(list, kFileTool, ToRect(g.bar),
                FormatPlatform(LoadResString(IDS_ROW_FILE_NAME).c_str(), m_entry.FinalPath().c_str()));
        DrawTransferLine(dc, g.bar, state);
        return;
    }
    DropTool(list, kFileTool);
    // A cancelled row gets neither bar, but the transfer line is still called and returns early.
    if (state.processing)
        DrawProcessingBar(dc, g.bar);
    else if (!state.cancelled)
        DrawProgressBar(dc, g.bar);
    DrawTransferLine(dc, g.transferLine, state);
}

void CDownloadRow::DrawProgressBar(HDC dc, const RowRect& bar) const
{
    RECT frame = ToRect(bar);
    FillSolid(dc, frame, kGrey);
    RECT inner = frame;
    ::InflateRect(&inner, -1, -1);
    FillSolid(dc, inner, ::GetSysColor(COLOR_WINDOW));
    // Capped at 100. Example: an inner width of 200 at 45 percent fills 90 pixels from the left.
    const int percent = static_cast<int>(std::min<DWORD>(m_entry.Progress().percentCompleted, 100));
    RECT done = inner;
    done.right = inner.left + percent * (inner.right - inner.left) / 100;
    StretchPicture(dc, m_resources.ProgressPicture(), done);
    RECT text = frame;
    // The percentage text starts 10 pixels inside the frame and is drawn over both the filled and
    // the empty parts.
    text.left += 10;
    DrawTextIn(dc, m_resources.NormalFont(), kTextColour,
               FormatPlatform(LoadResString(IDS_PERCENT_COMPLETED).c_str(), percent), text,
               DT_LEFT | DT_VCENTER);
}

void CDownloadRow::DrawProcessingBar(HDC dc, const RowRect& bar) const
{
    RECT frame = ToRect(bar);
    FillSolid(dc, frame, kGrey);
    RECT inner = frame;
    ::InflateRect(&inner, -1, -1);
    FillSolid(dc, inner, ::GetSysColor(COLOR_WINDOW));
    RECT track = frame;
    ::InflateRect(&track, -2, -2);
    // The track is split into 40 block widths, and a block is at least 1 pixel wide. Example: a
    // 400 pixel track gives 10 pixel blocks, and step 5 starts 50 pixels in.
    const int blockWidth = std::max(1, static_cast<int>(track.right - track.left) / 40);
    RECT block = track;
    block.left = track.left + m_entry.AnimationStep() * blockWidth;
    // The block is cut at the track's end. A step that starts past the end leaves no width, and
    // StretchPicture then draws nothing.
    block.right = std::min<LONG>(block.left + blockWidth, track.right);
    StretchPicture(dc, m_resources.ProgressPicture(), block);
}

void CDownloadRow::DrawTransferLine(HDC dc, const RowRect& line, const RowState& state) const
{
    const CDownloadEntry::CProgress progress = m_entry.Progress();
    // Nothing is shown while the total size is unknown (zero), or for cancelled rows.
    if (progress.totalBytes == 0 || state.cancelled)
        return;
    const std::wstring text = state.downloaded || state.processing
                                  ? DownloadedLineText(progress.totalBytes, m_entry.DownloadTime())
                                  : TransferredLineText(progress.bytesDownloaded, progress.totalBytes);
    DrawTextIn(dc, m_resources.NormalFont(), kTextColour, text, ToRect(line),
               DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
}

void CDownloadRow::DrawRemainingLine(HDC dc, const RowGeometry& g, const RowState& state) const
{
    const int64_t remaining = m_entry.Progress().remainingSeconds;
    // Until the first bytes give a rate there is no estimate to show.
    if (state.downloaded || state.failed || state.paused || state.cancelled || remaining < 0)
        return;
    const std::wstring text = FormatPlatform(LoadResString(IDS_ROW_TIME_REMAINING).c_str(),
                                             FormatDurationText(static_cast<uint32_t>(remaining)).c_str());
    DrawTextIn(dc, m_resources.NormalFont(), kTextColour, text, ToRect(g.remainingLine),
               DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
}

void CDownloadRow::DrawLinks(HDC dc, HWND list, const RowGeometry& g, const RowState& state)
{
    // Kept so that LinkAt and ProcessMessage hit-test the links as they were last drawn.
    m_links = LinksFor(state);
    for (int slot = 0; slot < 3; ++slot) {
        const int kind = kFirstLinkTool + slot;
        const LinkInfo info = InfoOf(m_links[slot]);
        if (!info.textId) {
            DropTool(list, kind);
            continue;
        }
        const RECT rect = ToRect(g.links[slot]);
        DrawTextIn(dc, m_resources.LinkFont(), kLinkColour, m_resources.LinkLabel(info.textId), rect,
                   DT_LEFT | DT_VCENTER);
        SetTool(list, kind, rect, LoadResString(info.tipId));
    }
}

int CDownloadRow::LinkAt(const RECT& row, POINT point) const
{
    const RowGeometry g = Geometry(row);
    for (int slot = 0; slot < 3; ++slot) {
        const RECT rect = ToRect(g.links[slot]);
        // Empty slots are skipped even though their rectangle still exists in the geometry.
        if (m_links[slot] != RowLink::kNone && ::PtInRect(&rect, point))
            return slot;
    }
    return -1;
}

bool CDownloadRow::ProcessMessage(HWND, UINT message, POINT point, const RECT& row)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The slot under the press is remembered, and -1 when the press is off any link.
        m_pressedLink = LinkAt(row, point);
        return m_pressedLink >= 0;
    case WM_LBUTTONUP: {
        const int link = LinkAt(row, point);
        // A click needs both the press and the release on the same slot. Moving from one link to
        // another before releasing does nothing.
        const bool clicked = link >= 0 && link == m_pressedLink;
        m_pressedLink = -1;
        // Posted, not sent: the engine may remove this row, and with it this
        // object, while handling the message.
        if (clicked)
            ::PostMessageW(m_entry.Window(), InfoOf(m_links[link]).message, 0, m_entry.Id());
        // Returns whether the release was over a link, even when it was not a click.
        return link >= 0;
    }
    case WM_MOUSELEAVE:
        // Leaving the list cancels a pending press.
        m_pressedLink = -1;
        return false;
    default:
        return LinkAt(row, point) >= 0;
    }
}
