#pragma once
// The download URL of one title with the assembly settings of the user's
// registry (script names and full URLs for classic and enhanced titles).
#include "download/assemble_url.h"

// Reads the settings that apply to the record's format and returns the URL
// (8-bit: the record's values as they stand, settings in UTF-8); the record
// keeps the base used.
std::string BuildAssembleUrl(DescriptorRecord& record);
