#pragma once
// Starting other programs by command line.
#include "win/scoped_handle.h"

#include <string>

// Starts commandLine at normal priority; showCommand (SW_*) when not -1.
// The new process's handle goes to process when given. False when it could
// not start (GetLastError tells why).
bool StartProcess(const std::wstring& commandLine, int showCommand = -1, CHandle* process = nullptr);

// Environment variables expanded; the text as it is when that fails.
std::wstring ExpandEnvironment(const std::wstring& text);
