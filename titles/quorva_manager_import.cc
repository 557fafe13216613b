/*
 * ImportIntoQuorvaManager looks for QuorvaManager's main window by class name. When the window is
 * found, the title path goes to it as ANSI text in WM_COPYDATA: first as the import kind and, when
 * that answers 0, again as the open kind; the window's answer is the result. When it is not found,
 * the title is written into the content file, where S_OK and S_FALSE count as 1, and QuorvaManager
 * is started when the mode asks. Either way, the outcome is noted as a success only when the
 * result is exactly 1.
 */
#include "titles/quorva_manager_import.h"

#include "app/log.h"
#include "app/timed_step.h"
#include "titles/import_session.h"
#include "titles/quorva_manager_content.h"
#include "win/text.h"

#include <windows.h>

namespace {

// The kinds of WM_COPYDATA that QuorvaManager takes a title file with: the
// newer first, the older when the newer is refused.
constexpr ULONG_PTR kImportFileKind = 2;
constexpr ULONG_PTR kOpenFileKind = 1;
// A QuorvaManager that stops answering must not hold up the imports behind
// it for ever.
constexpr UINT kAnswerTimeoutMs = 60000;

LRESULT SendTitlePath(HWND window, ULONG_PTR kind, std::string& ansiPath)
{
    COPYDATASTRUCT data = {};
    data.dwData = kind;
    // The byte count includes the terminating null, so the receiver gets a null-terminated string.
    data.cbData = static_cast<DWORD>(ansiPath.size() + 1);
    data.lpData = &ansiPath[0];
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG returns at once for a hung window. A timeout or failure is logged and
    // counts as answer 0, so the caller then tries the older kind.
    if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer)) {
        LogPrint(L"QM did not answer the import of kind %d. Error %d", static_cast<int>(kind),
                 static_cast<int>(::GetLastError()));
        return 0;
    }
    return static_cast<LRESULT>(answer);
}

// The window is brought forward before sending whatever the mode is; after the send it is raised
// again only for the two showing modes.
int HandToRunningQuorvaManager(HWND window, const std::wstring& titlePath, int importMode)
{
    ::SetForegroundWindow(window);
    ::BringWindowToTop(window);
    ::SetActiveWindow(window);
    std::string ansiPath = WideToAnsi(titlePath);
    LRESULT answer = SendTitlePath(window, kImportFileKind, ansiPath);
    if (answer == 0)
        answer = SendTitlePath(window, kOpenFileKind, ansiPath);
    if (importMode == kQuorvaManagerShowOrStart || importMode == kQuorvaManagerShowIfRunning)
        ::SetForegroundWindow(window);
    // The window's own answer is narrowed to int, and only the value 1 is noted as a success.
    int result = static_cast<int>(answer);
    LogPrint(L"Import file \"%s\" through QM result %d", titlePath.c_str(), result);
    return result;
}

int WriteForQuorvaManagerToRead(const std::wstring& titlePath, int importMode, const CTitleRecord& title)
{
    HRESULT hr = WriteTitleIntoContentFile(titlePath, title);
    int result = (hr == S_OK || hr == S_FALSE) ? 1 : 0;
    LogPrint(L"Import file %s to content QRV file result %d", titlePath.c_str(), result);
    // Only ShowOrStart starts QuorvaManager here; with ShowIfRunning nothing is started, since no
    // window was found.
    if (importMode == kQuorvaManagerShowOrStart)
        StartQuorvaManager();
    return result;
}

} // namespace

int ImportIntoQuorvaManager(const std::wstring& titlePath, int importMode, const CTitleRecord& title)
{
    CTimedStep step(FormatPlatform(L"Importing into QM: file - \"%s\". pParams - %d", titlePath.c_str(),
                                   importMode));
    HWND window = ::FindWindowW(kQuorvaManagerWindowClass, nullptr);
    int result = window != nullptr ? HandToRunningQuorvaManager(window, titlePath, importMode)
                                   : WriteForQuorvaManagerToRead(titlePath, importMode, title);
    NoteQuorvaManagerImport(result == 1);
    return result;
}
