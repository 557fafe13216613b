#pragma once
// The titles of a descriptor file: its records that name a title and pass
// the safety gate, in the file's order. Empty when the file cannot be read
// (the error is shown when showError is set) or names no title.
#include "download/descriptor_record.h"

#include <windows.h>
#include <string>
#include <vector>

std::vector<DescriptorRecord> ReadDescriptorRecords(const std::wstring& path, bool showError, HWND owner);
