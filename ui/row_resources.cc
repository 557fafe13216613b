/*
 * Builds what download rows draw with from the dialog's font: that font as is, a bold underlined
 * link font and a bold name font two units larger. It then measures line heights and the widest
 * link label on the screen's device context to feed the row layout. Create must run before any
 * height, width or picture is read; until then they are zero or null. Pictures and icons that fail
 * to load leave null handles without failing Create.
 */
#include "ui/row_resources.h"

#include "app/resource_ids.h"
#include "ui/row_layout.h"
#include "win/resources.h"

#include <algorithm>

namespace {

int LineHeight(HDC dc, HFONT font)
{
    // The previous font is selected back so the shared screen context is returned as it was.
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    return metrics.tmHeight;
}

int TextWidth(HDC dc, HFONT font, const std::wstring& text)
{
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    return size.cx;
}

} // namespace

std::wstring LinkText(UINT stringId)
{
    std::wstring marked = LoadResString(stringId), text;
    for (size_t i = 0; i < marked.size(); ++i) {
        // "&Pause" becomes "Pause" and "A && B" becomes "A & B"; a lone trailing ampersand is
        // kept.
        if (marked[i] == L'&' && i + 1 < marked.size())
            ++i; // "&&" keeps one ampersand, "&x" keeps the x
        text += marked[i];
    }
    return text;
}

bool CRowResources::Create(HFONT dialogFont, HMODULE module)
{
    LOGFONTW font = {};
    // A null or unreadable dialog font falls back to the system's GUI font.
    if (!dialogFont || !::GetObjectW(dialogFont, sizeof(font), &font))
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    m_normal.Reset(::CreateFontIndirectW(&font));
    LOGFONTW link = font;
    link.lfWeight = FW_BOLD;
    link.lfUnderline = TRUE;
    m_link.Reset(::CreateFontIndirectW(&link));
    LOGFONTW name = font;
    name.lfWeight = FW_BOLD;
    // Negative heights give character height, positive ones cell height; moving away from zero
    // enlarges either way: -11 becomes -13 and 11 becomes 13.
    name.lfHeight += name.lfHeight < 0 ? -2 : 2;
    m_name.Reset(::CreateFontIndirectW(&name));
    if (!m_normal || !m_link || !m_name)
        return false;

    HDC dc = ::GetDC(nullptr);
    m_nameHeight = LineHeight(dc, NameFont());
    m_linkHeight = LineHeight(dc, LinkFont());
    m_linkWidth = 0;
    // The link ids must be consecutive and fit the eight label slots; each label is stored and
    // measured in the link font.
    for (UINT id = IDS_LINK_PAUSE; id <= IDS_LINK_PLAY; ++id) {
        m_linkLabels[id - IDS_LINK_PAUSE] = LinkText(id);
        m_linkWidth = std::max(m_linkWidth, TextWidth(dc, LinkFont(), m_linkLabels[id - IDS_LINK_PAUSE]));
    }
    // Five pixels of slack beyond the widest label.
    m_linkWidth += 5;
    ::ReleaseDC(nullptr, dc);

    m_progress.Reset(::LoadImageW(module, MAKEINTRESOURCEW(IDB_PROGRESS), IMAGE_BITMAP, 0, 0, 0));
    m_noCover.Reset(::LoadImageW(module, MAKEINTRESOURCEW(IDB_NO_COVER), IMAGE_BITMAP, 0, 0, 0));
    // Order matches FormatIcon's numbering from 1: format 1 loads into slot 0.
    const UINT icons[] = {IDI_FORMAT_ACELP85, IDI_FORMAT_ACELP16, IDI_FORMAT_MP332, IDI_FORMAT_ENHANCED};
    for (size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i].Reset(static_cast<HICON>(
            ::LoadImageW(module, MAKEINTRESOURCEW(icons[i]), IMAGE_ICON, 16, 16, 0)));
    return true;
}

int CRowResources::RowHeight() const
{
    return ::RowHeight(m_nameHeight, m_linkHeight);
}

const std::wstring& CRowResources::LinkLabel(UINT stringId) const
{
    static const std::wstring none;
    // Ids outside the link range get one shared empty string.
    return stringId >= IDS_LINK_PAUSE && stringId <= IDS_LINK_PLAY ? m_linkLabels[stringId - IDS_LINK_PAUSE] : none;
}

HICON CRowResources::FormatIcon(int format) const
{
    // Format 3 gives slot 2; format 0 or 5 gives null.
    return format >= 1 && format <= static_cast<int>(m_icons.size()) ? m_icons[format - 1].Get() : nullptr;
}
