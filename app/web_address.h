#pragma once
// Opens a web page in the user's browser: the program registered for ".html"
// first, the shell's "open" verb when that fails. Both maximised.
#include <string>

bool OpenWebAddress(const std::wstring& address);

// The address as it may stand on a command line: blanks, double quotes and
// control characters percent-encoded, so that an address from a server can
// never end the quoted argument and add one of its own.
std::wstring CommandLineSafeAddress(const std::wstring& address);
// The ".html" handler's command with the address in it: in place of "%1",
// or after a blank when the command has no "%1".
std::wstring BrowserCommandLine(const std::wstring& command, const std::wstring& address);
