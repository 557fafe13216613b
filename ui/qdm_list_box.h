#pragma once
// The download list: a list box whose mouse messages go to the row under the
// pointer, and whose scrolling and row changes keep the rows' tooltips in
// place.
#include "ui/qdm_process_message.h"

struct IQDMListRows {
    // The row object of a list row; null when there is none.
    virtual IQDM_ProcessMessage* RowAt(int index) = 0;
    // Rows have moved: tooltips must follow.
    virtual void OnRowsMoved() = 0;

protected:
    ~IQDMListRows() = default;
};

class CQDMListBox {
public:
    CQDMListBox() = default;
    ~CQDMListBox();
    CQDMListBox(const CQDMListBox&) = delete;
    CQDMListBox& operator=(const CQDMListBox&) = delete;

    bool Attach(HWND list, IQDMListRows& rows);
    void Detach();
    HWND Handle() const { return m_list; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR id, DWORD_PTR self);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Passes a mouse message to the row under point; true when the row
    // wants the hand cursor.
    bool ToRow(UINT message, POINT point);
    void LeaveRow();

    HWND m_list = nullptr;
    IQDMListRows* m_rows = nullptr;
    int m_hoverIndex = -1;
    bool m_tracking = false;
};
