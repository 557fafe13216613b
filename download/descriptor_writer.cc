/*
 * Writes each record's descriptor file into the temporary folder, starts one instance of a program
 * on each file, then tiles the download windows those instances open. LaunchDescriptors drives the
 * sequence. FormatDescriptorText makes the text, and WriteDescriptorFile refuses an unsafe record
 * and writes the file. StartInstance runs the program and collects its window, and TileWindows
 * places the collected windows once all instances are started.
 */
#include "download/descriptor_writer.h"

#include "app/log.h"
#include "download/descriptor_file.h"
#include "download/descriptor_guard.h"
#include "download/descriptor_text.h"
#include "download/window_grid.h"
#include "win/scoped_handle.h"
#include "win/shell_folders.h"
#include "download/window_messages.h"
#include "win/text.h"
#include "win/window_search.h"

namespace {

// The longest StartInstance waits for a new instance to become idle before searching for its
// window; after a timeout it searches anyway.
const DWORD kInputIdleTimeoutMs = 15000;

// Starts one instance on the descriptor and returns its process; its
// download window, once it waits for input, goes into windows.
CHandle StartInstance(const std::wstring& program, const std::wstring& descriptor,
                      std::vector<HWND>& windows)
{
    // Both paths are quoted so that spaces in them do not split the command line.
    std::wstring commandLine = L"\"" + program + L"\" \"" + descriptor + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                          nullptr, nullptr, &startup, &process)) {
        LogPrint(L"Failed to start \"%s\". Error %d.\n", commandLine.c_str(), ::GetLastError());
        return CHandle();
    }
    CHandle processHandle(process.hProcess);
    CHandle thread(process.hThread);
    ::WaitForInputIdle(process.hProcess, kInputIdleTimeoutMs);

    // A window not found, or not yet created when the wait ended, is simply left out of the
    // tiling.
    HWND window = FindProcessWindow(process.dwProcessId, kDownloadWindowClassName);
    if (::IsWindow(window))
        windows.push_back(window);
    return processHandle;
}

void TileWindows(const std::vector<HWND>& windows)
{
    CGridShape shape = GridShapeFor(static_cast<int>(windows.size()));
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    for (size_t slot = 0; slot < windows.size(); ++slot) {
        RECT rect{};
        if (!::GetWindowRect(windows[slot], &rect))
            continue;
        CGridPosition position{};
        // When GridPosition reports false for a slot, this window and every later one keep their
        // own positions. A window whose rectangle cannot be read is skipped but still uses up its
        // slot number.
        if (!GridPosition(shape, static_cast<int>(slot), screenWidth, screenHeight,
                          rect.right - rect.left, rect.bottom - rect.top, position))
            break;
        ::SetWindowPos(windows[slot], nullptr, position.x, position.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

std::wstring WriteDescriptorFile(const std::wstring& folder, const DescriptorRecord& record,
                                 const std::string& text)
{
    if (!AcceptDescriptorRecord(record))
        return std::wstring();
    // Clearing the attributes first lets DeleteFileW remove an older read-only file of the same
    // name.
    std::wstring path = folder + AnsiToWide(DescriptorFileName(record));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
    CHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        LogPrint(L"Failed to create file \"%s\". Error %d.\n", path.c_str(), ::GetLastError());
        return std::wstring();
    }
    DWORD written = 0;
    // A failed or short write leaves no truncated descriptor behind: the handle is closed before
    // the file is deleted.
    if (!::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        LogPrint(L"Failed to write file \"%s\". Error %d.\n", path.c_str(), ::GetLastError());
        file.Close();
        ::DeleteFileW(path.c_str());
        return std::wstring();
    }
    return path;
}

std::vector<HWND> LaunchDescriptors(DescriptorRecord* records, int count,
                                    const std::wstring& program)
{
    std::wstring executable = program.empty() ? ModuleFilePath() : program;
    std::wstring folder = DescriptorTempFolder();
    // The process handles are held only until this function returns; closing them does not end the
    // instances.
    std::vector<CHandle> processes;
    std::vector<HWND> windows;
    for (int i = 0; i < count; ++i) {
        std::string text = FormatDescriptorText(records[i]);
        std::wstring path = WriteDescriptorFile(folder, records[i], text);
        if (path.empty())
            continue;
        CHandle process = StartInstance(executable, path, windows);
        if (process)
            processes.push_back(std::move(process));
    }
    if (!windows.empty())
        TileWindows(windows);
    return windows;
}
