#pragma once
// What every row of the download list draws with: the three fonts made from
// the dialog's font, their line heights, the link column's width, the
// progress and placeholder pictures and the format icons. One set per window.
#include "win/scoped_handle.h"

#include <array>
#include <string>

class CRowResources {
public:
    // dialogFont: the dialog's font (WM_GETFONT), or null for the system's.
    bool Create(HFONT dialogFont, HMODULE module);

    HFONT NormalFont() const { return static_cast<HFONT>(m_normal.Get()); }
    HFONT LinkFont() const { return static_cast<HFONT>(m_link.Get()); }
    HFONT NameFont() const { return static_cast<HFONT>(m_name.Get()); }
    int NameHeight() const { return m_nameHeight; }
    int LinkHeight() const { return m_linkHeight; }
    int LinkWidth() const { return m_linkWidth; }
    int RowHeight() const;
    HBITMAP ProgressPicture() const { return static_cast<HBITMAP>(m_progress.Get()); }
    HBITMAP PlaceholderPicture() const { return static_cast<HBITMAP>(m_noCover.Get()); }
    // 1 acelp85, 2 acelp16, 3 mp332, 4 enhanced; null for 0 or unknown.
    HICON FormatIcon(int format) const;
    // A link's text (IDS_LINK_PAUSE .. IDS_LINK_PLAY) without its accelerator mark.
    const std::wstring& LinkLabel(UINT stringId) const;

private:
    CGdiObject m_normal, m_link, m_name, m_progress, m_noCover;
    std::array<CIcon, 4> m_icons;
    std::array<std::wstring, 8> m_linkLabels;
    int m_nameHeight = 0, m_linkHeight = 0, m_linkWidth = 0;
};

// A link's text from the string table without its accelerator marks.
std::wstring LinkText(UINT stringId);
