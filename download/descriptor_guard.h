#pragma once
// The one gate before a descriptor record names a file, a registry key or a
// request: an unsafe record is refused with a log line.
#include "download/descriptor_record.h"

// True when the record's naming fields are safe; otherwise logs which field
// is not and returns false.
bool AcceptDescriptorRecord(const DescriptorRecord& record);
