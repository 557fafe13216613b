#pragma once
// The journals of the player stand-ins: UTF-8 text, a line per call, fields
// separated by tabs.
#include <string>
#include <vector>

// Every line of the file as its fields; none when the file is missing.
std::vector<std::vector<std::wstring>> ReadTabSeparatedLines(const std::wstring& path);
