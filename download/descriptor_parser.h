#pragma once
// The descriptor text: pieces "key=value" joined by "&", taken byte for byte
// (no URL decoding). Plain keys fill record 0; a plain key followed by a
// decimal number fills that record. No Windows header: also built natively.
#include "download/descriptor_record.h"

#include <string_view>

// Fills up to capacity records (all of them zeroed first) and returns how
// many records the text describes, which may exceed the capacity: the count
// follows the last indexed key of the text, it is not a maximum. The text
// ends at its first zero byte.
int ParseDescriptor(std::string_view text, DescriptorRecord* records, int capacity);

// The import targets (kTarget* bits) and play target of record index, looked
// up in the raw text as "Import"/"Play" with the index appended for index > 0.
unsigned DescriptorImportTargets(std::string_view text, int index);
int DescriptorPlayTarget(std::string_view text, int index);
void LookUpTargets(std::string_view text, int index, DescriptorRecord& record);
