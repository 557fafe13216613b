#pragma once
// Handing titles to new instances of the program: each record is written as
// a descriptor file in the temporary folder and opened by an instance of its
// own, whose download window is then tiled with the others on the screen.
#include "download/descriptor_record.h"

#include <windows.h>
#include <string>
#include <vector>

// Writes text as the descriptor of record into folder (with a trailing
// backslash), replacing any older file of that name; returns the path, or
// empty when the record names an unsafe file or the file cannot be written.
std::wstring WriteDescriptorFile(const std::wstring& folder, const DescriptorRecord& record,
                                 const std::string& text);

// Starts program (this executable when empty) once per record with the
// descriptor's path and returns the download windows found, tiled.
std::vector<HWND> LaunchDescriptors(DescriptorRecord* records, int count,
                                    const std::wstring& program = std::wstring());
