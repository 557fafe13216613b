#pragma once
// The download role: hand the descriptor to the running download window, or
// become that window.
#include <string>

// file: the command line without its double quotes ("" or "/Downloads" to
// show the list). Returns the window's result, or 0 when the file was
// handed to a running window.
int RunDownloadRole(const std::wstring& file);

// Hands a command line to the running download window (WM_COPYDATA kind 9,
// with its terminating zero); false (logged) when the window refused it or
// did not answer.
bool HandDescriptorOver(const std::wstring& text);
