/*
 * Subclasses an existing list box so that mouse moves, clicks and cursor queries reach the row
 * object under the pointer, and the previously hovered row gets WM_MOUSELEAVE when the pointer
 * moves to another row or leaves the list. After the list's default procedure has handled
 * scrolling, resizing, keys or row insertions and deletions, the hover is forgotten and the owner
 * is told that rows moved. Attach must come before any message; Detach runs on WM_NCDESTROY and in
 * the destructor.
 */
#include "ui/qdm_list_box.h"

#include "app/log.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {
constexpr UINT_PTR kSubclassId = 1053;
}

CQDMListBox::~CQDMListBox()
{
    Detach();
}

bool CQDMListBox::Attach(HWND list, IQDMListRows& rows)
{
    m_list = list;
    m_rows = &rows;
    // The object's address travels as the subclass data and returns in Proc as self, so the object
    // must stay alive until it is detached.
    return list && ::SetWindowSubclass(list, &CQDMListBox::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CQDMListBox::Detach()
{
    if (m_list)
        ::RemoveWindowSubclass(m_list, &CQDMListBox::Proc, kSubclassId);
    m_list = nullptr;
    m_rows = nullptr;
}

LRESULT CALLBACK CQDMListBox::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR self)
{
    // No exception may leave the window procedure; after one, the message gets default processing
    // instead.
    try {
        return reinterpret_cast<CQDMListBox*>(self)->OnMessage(message, wParam, lParam);
    } catch (...) {
        LogPrint(L"Unhandled exception in CQDMListBox, message 0x%04x\n", message);
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
}

bool CQDMListBox::ToRow(UINT message, POINT point)
{
    LRESULT hit = ::SendMessageW(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // The low word is the nearest item and a nonzero high word means the point lies outside the
    // client area, which counts as no row (-1).
    int index = HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
    // The old row hears WM_MOUSELEAVE before the new one gets its message: hovering row 2 and
    // moving onto row 3 sends leave to 2, then the move to 3.
    if (index != m_hoverIndex)
        LeaveRow();
    RECT row;
    IQDM_ProcessMessage* target = index >= 0 ? m_rows->RowAt(index) : nullptr;
    // A row with no object or no rectangle gets nothing and keeps the default cursor.
    if (!target || ::SendMessageW(m_list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)) == LB_ERR)
        return false;
    m_hoverIndex = index;
    return target->ProcessMessage(m_list, message, point, row);
}

void CQDMListBox::LeaveRow()
{
    RECT row;
    // The point {-1, -1} tells the row that no pointer position applies.
    IQDM_ProcessMessage* previous = m_hoverIndex >= 0 ? m_rows->RowAt(m_hoverIndex) : nullptr;
    if (previous && ::SendMessageW(m_list, LB_GETITEMRECT, m_hoverIndex, reinterpret_cast<LPARAM>(&row)) != LB_ERR)
        previous->ProcessMessage(m_list, WM_MOUSELEAVE, {-1, -1}, row);
    m_hoverIndex = -1;
}

LRESULT CQDMListBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // TME_LEAVE delivers one notice per request, so m_tracking is cleared on WM_MOUSELEAVE and
        // tracking is asked for again on the next move.
        if (!m_tracking) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_list, 0};
            m_tracking = ::TrackMouseEvent(&track) != FALSE;
        }
        ToRow(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        ToRow(message, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSELEAVE:
        m_tracking = false;
        LeaveRow();
        break;
    case WM_SETCURSOR:
        // Only over the client area; returning TRUE after SetCursor keeps default processing from
        // resetting the cursor.
        if (LOWORD(lParam) == HTCLIENT) {
            POINT point;
            ::GetCursorPos(&point);
            ::ScreenToClient(m_list, &point);
            if (ToRow(WM_SETCURSOR, point)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
        }
        break;
    case WM_NCDESTROY: {
        // Detach clears m_list, so the handle is kept to pass the message on; the subclass must be
        // removed before the window is gone.
        HWND list = m_list;
        Detach();
        return ::DefSubclassProc(list, message, wParam, lParam);
    }
    default:
        break;
    }
    // Tooltip positions are refreshed after default processing, so the scroll or change has
    // already happened; after LB_DELETESTRING of row 1, row 2 becomes row 1, so the old hover
    // index would name another row.
    LRESULT result = ::DefSubclassProc(m_list, message, wParam, lParam);
    switch (message) {
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_SIZE:
    case WM_KEYDOWN:
    case LB_INSERTSTRING:
    case LB_ADDSTRING:
    case LB_DELETESTRING:
    case LB_SETTOPINDEX:
    case LB_RESETCONTENT:
        m_hoverIndex = -1;
        m_rows->OnRowsMoved();
        break;
    default:
        break;
    }
    return result;
}
