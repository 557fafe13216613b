#pragma once
// One row of the download list: draws its entry, keeps the row's tooltips on
// the list's tooltip control, and turns clicks on its link slots into the
// engine's messages.
#include "ui/qdm_process_message.h"
#include "ui/row_layout.h"
#include "win/scoped_handle.h"

#include <array>
#include <string>

class CDownloadEntry;
class CQDMToolTipCtrl;
class CRowResources;

class CDownloadRow : public IQDM_ProcessMessage {
public:
    CDownloadRow(CDownloadEntry& entry, const CRowResources& resources, CQDMToolTipCtrl& tips);
    virtual ~CDownloadRow();
    CDownloadRow(const CDownloadRow&) = delete;
    CDownloadRow& operator=(const CDownloadRow&) = delete;

    CDownloadEntry& Entry() const { return m_entry; }
    // Draws into dc at item, in the list's client coordinates; odd rows
    // have the other background.
    void Draw(HDC dc, HWND list, const RECT& item, int rowIndex);
    // The row moved (scrolling, rows above it came or went): its tooltips
    // follow without a redraw.
    void MoveTools(HWND list, const RECT& item);
    void RemoveTools(HWND list);
    // Tooltips are registered when the row is first drawn.
    bool HasTools() const { return m_tools != 0; }

    bool ProcessMessage(HWND list, UINT message, POINT point, const RECT& row) override;

    RowState State() const;

private:
    enum ToolKind { kNameTool, kFileTool, kFirstLinkTool };
    UINT_PTR ToolId(int kind) const;
    RowGeometry Geometry(const RECT& item) const;
    RECT ToolRect(const RowGeometry& geometry, int kind) const;
    void SetTool(HWND list, int kind, const RECT& rect, const std::wstring& text);
    void DropTool(HWND list, int kind);
    int LinkAt(const RECT& row, POINT point) const;

    void DrawBackground(HDC dc, const RECT& item, int rowIndex) const;
    void DrawPicture(HDC dc, const RowGeometry& g) const;
    void DrawHeadline(HDC dc, const RowGeometry& g, const RowState& state) const;
    void DrawName(HDC dc, HWND list, const RowGeometry& g, const RowState& state);
    void DrawThirdLine(HDC dc, HWND list, const RowGeometry& g, const RowState& state);
    void DrawProgressBar(HDC dc, const RowRect& bar) const;
    void DrawProcessingBar(HDC dc, const RowRect& bar) const;
    void DrawTransferLine(HDC dc, const RowRect& line, const RowState& state) const;
    void DrawRemainingLine(HDC dc, const RowGeometry& g, const RowState& state) const;
    void DrawLinks(HDC dc, HWND list, const RowGeometry& g, const RowState& state);

    CDownloadEntry& m_entry;
    const CRowResources& m_resources;
    CQDMToolTipCtrl& m_tips;
    const unsigned m_key;
    unsigned m_tools = 0;     // bit per ToolKind registered on the tooltip control
    // What each registered tool was last given: rows are drawn many times a
    // second while they transfer, and the tooltip control need not hear of it.
    std::array<RECT, kFirstLinkTool + 3> m_toolRects{};
    std::array<std::wstring, kFirstLinkTool + 3> m_toolTexts;
    RowLinks m_links{};       // as last drawn
    int m_pressedLink = -1;
};

// The texts of a row that depend on the user's language. German rows name
// the date before the size (dateFirst).
std::wstring DownloadedLineText(uint64_t bytes, int64_t completionTime, bool dateFirst);
std::wstring DownloadedLineText(uint64_t bytes, int64_t completionTime);
std::wstring TransferredLineText(uint64_t bytesSoFar, uint64_t totalBytes);
