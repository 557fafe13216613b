#pragma once
// Sizes as the program shows them in rows and messages.
#include <cstdint>
#include <string>

// Below 1,024 bytes "N Bytes"; up to and including 1 MiB whole KiB as
// "N KB"; above, megabytes with one decimal as "N.N MB" with the decimal
// point of the user's language (string 229).
std::wstring FormatSizeText(uint64_t bytes);
std::wstring FormatSizeText(uint64_t bytes, const std::wstring& decimalSeparator);
