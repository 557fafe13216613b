/*
 * Wraps a tooltip window, created topmost and always active, whose tools are addressed by the pair
 * of window and id. Rect tools cover areas of a window, such as list rows, and are added on the
 * first set and afterwards moved and given new text in place; control tools use the control's
 * handle as their id so the whole control shows the tip. Every operation first checks that the
 * tooltip window exists, so calls before Create, or after it failed, do nothing. The destructor
 * destroys the window.
 */
#include "ui/qdm_tooltip.h"

#include <commctrl.h>

namespace {

TOOLINFOW ToolFor(HWND window, UINT_PTR id)
{
    // The size of the first tooltip structure: every comctl32 takes it.
    TOOLINFOW tool = {};
    // Only hwnd and uId identify a tool for queries, moves, updates and deletion; the other fields
    // start zeroed.
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.hwnd = window;
    tool.uId = id;
    return tool;
}

} // namespace

CQDMToolTipCtrl::~CQDMToolTipCtrl()
{
    if (m_tip)
        ::DestroyWindow(m_tip);
}

bool CQDMToolTipCtrl::Create(HWND owner, int maxWidth)
{
    // TTS_ALWAYSTIP shows tips even while the owner is inactive, and TTS_NOPREFIX keeps ampersands
    // in tip text as written.
    m_tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!m_tip)
        return false;
    // TTM_SETMAXTIPWIDTH makes longer tips wrap at that width; zero or negative keeps the default.
    if (maxWidth > 0)
        ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    ::SendMessageW(m_tip, TTM_ACTIVATE, TRUE, 0);
    return true;
}

bool CQDMToolTipCtrl::HasTool(HWND window, UINT_PTR id) const
{
    TOOLINFOW tool = ToolFor(window, id);
    return m_tip && ::SendMessageW(m_tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CQDMToolTipCtrl::SetRectTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text)
{
    if (!m_tip)
        return;
    TOOLINFOW tool = ToolFor(window, id);
    tool.rect = rect;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    // An existing tool is updated in place rather than added again: TTM_NEWTOOLRECTW takes the
    // rectangle, TTM_UPDATETIPTEXTW the text.
    if (HasTool(window, id)) {
        ::SendMessageW(m_tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    // TTF_SUBCLASS lets the tooltip watch the window's mouse messages itself, so nothing has to
    // relay them.
    tool.uFlags = TTF_SUBCLASS;
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CQDMToolTipCtrl::MoveRectTool(HWND window, UINT_PTR id, const RECT& rect)
{
    if (!HasTool(window, id))
        return;
    TOOLINFOW tool = ToolFor(window, id);
    tool.rect = rect;
    ::SendMessageW(m_tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CQDMToolTipCtrl::RemoveTool(HWND window, UINT_PTR id)
{
    if (!m_tip)
        return;
    TOOLINFOW tool = ToolFor(window, id);
    ::SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CQDMToolTipCtrl::SetControlTool(HWND control, const std::wstring& text)
{
    if (!m_tip || !control)
        return;
    // With TTF_IDISHWND the id is the control's handle and hwnd its parent, so the tool covers the
    // whole control.
    TOOLINFOW tool = ToolFor(::GetParent(control), reinterpret_cast<UINT_PTR>(control));
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring CQDMToolTipCtrl::ToolText(HWND window, UINT_PTR id) const
{
    if (!m_tip)
        return {};
    // Tooltip texts have no length query; titles and paths stay far below this.
    wchar_t buffer[4096] = L"";
    TOOLINFOW tool = ToolFor(window, id);
    tool.lpszText = buffer;
    // An unknown tool fails here and yields empty text; TTM_GETTEXTW then copies at most 4096
    // characters, terminator included, into the buffer.
    if (!::SendMessageW(m_tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
        return {};
    ::SendMessageW(m_tip, TTM_GETTEXTW, sizeof(buffer) / sizeof(buffer[0]), reinterpret_cast<LPARAM>(&tool));
    return buffer;
}
