#pragma once
// Descriptor values become parts of file names, registry key names and
// request URLs. A value that could step out of its folder, nest a registry
// key or break a request line is refused; every other value is kept byte
// for byte (nothing is encoded or rewritten).
#include "download/descriptor_record.h"

#include <string_view>

// False for a value holding "\", "/", "..", ":", or any control byte
// (below 0x20, CR and LF included, or 0x7F).
bool IsSafeDescriptorValue(std::string_view value);

// The key of the first unsafe naming field of the record (product id, codec,
// user id), or null when all three are safe.
const char* DescribeUnsafeRecord(const DescriptorRecord& record);
