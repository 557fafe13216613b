/*
 * Starts a process from a command line with CreateProcessW, optionally handing back its process
 * handle. Also expands environment variables in text.
 */
#include "win/process_start.h"

#include <vector>

bool StartProcess(const std::wstring& commandLine, int showCommand, CHandle* process)
{
    // CreateProcess may write into the command line.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    // CreateProcessW needs a writable, null-terminated buffer, which a std::wstring's c_str does
    // not give.
    writable.push_back(L'\0');
    STARTUPINFOW startup = {sizeof(startup)};
    if (showCommand != -1) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showCommand);
    }
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                          nullptr, &startup, &started))
        return false;
    // CHandle takes ownership of both handles at once. The thread handle is always closed, and the
    // process handle is closed unless it is moved to the caller.
    CHandle thread(started.hThread), owned(started.hProcess);
    if (process)
        *process = std::move(owned);
    return true;
}

std::wstring ExpandEnvironment(const std::wstring& text)
{
    // The size counts the terminator: "%X%" with X set to ab gives 3.
    DWORD size = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0)
        return text;
    std::vector<wchar_t> expanded(size);
    DWORD written = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
    // A result larger than size means the variables changed between the two calls.
    if (written == 0 || written > size)
        return text;
    return expanded.data();
}
