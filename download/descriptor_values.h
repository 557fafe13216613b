#pragma once
// Descriptor values become parts of file names, registry key names and
// request URLs. A value that could step out of its folder, nest a registry
// key or break a request line is refused; every other value is kept byte
// for byte (nothing is encoded or rewritten).
#include "download/descriptor_record.h"

#include <string_view>

// False for a value holding a control byte (below 0x20, CR and LF
// included, or 0x7F): it would break a request line or a header.
bool IsPrintableDescriptorValue(std::string_view value);

// False for a value holding "\", "/", "..", ":", or any control byte.
bool IsSafeDescriptorValue(std::string_view value);

// An address with the scheme "http://" or "https://" (in any case) and no
// control byte: the only kind the program requests or hands to a browser.
bool IsWebAddress(std::string_view address);

// The key of the first unsafe field of the record, or null when all are
// safe: the naming fields (product id, codec, user id) must be safe; the
// title type, customer id and catalogue number, which go into the URL,
// printable; the assemble URL a web address (or empty, when the assembly
// settings give the whole address).
const char* DescribeUnsafeRecord(const DescriptorRecord& record);
