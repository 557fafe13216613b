#pragma once
// A tooltip control that owns its window and keeps tools by id: rectangles
// of a window (rows of the download list) or whole controls (buttons).
#include <windows.h>
#include <string>

class CQDMToolTipCtrl {
public:
    CQDMToolTipCtrl() = default;
    ~CQDMToolTipCtrl();
    CQDMToolTipCtrl(const CQDMToolTipCtrl&) = delete;
    CQDMToolTipCtrl& operator=(const CQDMToolTipCtrl&) = delete;

    // Active at once; maxWidth 0 leaves tips on one line.
    bool Create(HWND owner, int maxWidth);
    HWND Handle() const { return m_tip; }

    // Adds the tool, or moves it and changes its text when it exists.
    void SetRectTool(HWND window, UINT_PTR id, const RECT& rect, const std::wstring& text);
    // Moves an existing tool; nothing when there is none.
    void MoveRectTool(HWND window, UINT_PTR id, const RECT& rect);
    void RemoveTool(HWND window, UINT_PTR id);
    bool HasTool(HWND window, UINT_PTR id) const;
    // The whole control is the tool.
    void SetControlTool(HWND control, const std::wstring& text);
    // The text of a tool; empty when there is none.
    std::wstring ToolText(HWND window, UINT_PTR id) const;

private:
    HWND m_tip = nullptr;
};
