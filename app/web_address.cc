/*
 * Opens a web address in a maximised browser. The address is first percent-escaped for a command
 * line, put into the command that the registry associates with ".html" files, and started
 * directly. When that lookup or start fails, the shell's "open" verb gets the escaped address
 * instead. Each failed lookup step is logged.
 */
#include "app/web_address.h"

#include "app/log.h"
#include "win/registry.h"
#include "win/process_start.h"
#include "win/text.h"

#include <shellapi.h>


namespace {

// The command that opens ".html" files; empty (and logged) when the
// association is missing.
std::wstring HtmlOpenCommand()
{
    CRegKey extension;
    LONG error = extension.Open(HKEY_CLASSES_ROOT, L".html", KEY_READ);
    std::wstring fileType;
    if (error == ERROR_SUCCESS)
        error = extension.ReadString(L"", fileType);
    if (error != ERROR_SUCCESS || fileType.empty()) {
        LogPrint(L"Failed to find \".html\" association in the registry. Error 0x0%x\n",
                 error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
        return {};
    }
    const std::wstring commandKey = fileType + L"\\shell\\open\\command";
    CRegKey handler;
    error = handler.Open(HKEY_CLASSES_ROOT, commandKey, KEY_READ);
    if (error != ERROR_SUCCESS) {
        LogPrint(L"Failed to open registry key\"%s\". Error 0x0%x\n", commandKey.c_str(), error);
        return {};
    }
    std::wstring command;
    error = handler.ReadString(L"", command);
    if (error != ERROR_SUCCESS || command.empty()) {
        LogPrint(L"Failed to find \".html\" default application subkey in the registry. Error 0x0%x\n",
                 error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
        return {};
    }
    return command;
}

bool StartMaximised(const std::wstring& commandLine)
{
    if (StartProcess(commandLine, SW_SHOWMAXIMIZED))
        return true;
    LogPrint(L"CreateProcess\tfailed with command line '%s'. Error 0x0%x\n", commandLine.c_str(), ::GetLastError());
    return false;
}

} // namespace

std::wstring CommandLineSafeAddress(const std::wstring& address)
{
    std::wstring safe;
    for (wchar_t c : address) {
        // Control characters, space, double quote and DEL become %XX of the low byte, so a space
        // gives %20 and a quote gives %22. Characters above 0x7F stay as they are.
        if (c <= L' ' || c == L'"' || c == 0x7F)
            safe += FormatPlatform(L"%%%02X", static_cast<unsigned>(c) & 0xFF);
        else
            safe += c;
    }
    return safe;
}

std::wstring BrowserCommandLine(const std::wstring& command, const std::wstring& address)
{
    // Only the first %1 is replaced; a command without one gets the address appended after a
    // space.
    size_t placeholder = command.find(L"%1");
    if (placeholder == std::wstring::npos)
        return command + L" " + address;
    std::wstring line = command;
    line.replace(placeholder, 2, address);
    return line;
}

bool OpenWebAddress(const std::wstring& address)
{
    const std::wstring safe = CommandLineSafeAddress(address);
    const std::wstring command = HtmlOpenCommand();
    if (!command.empty() && StartMaximised(BrowserCommandLine(command, safe)))
        return true;
    // ShellExecuteW reports success with a value greater than 32.
    return reinterpret_cast<INT_PTR>(
               ::ShellExecuteW(nullptr, L"open", safe.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED)) > 32;
}
