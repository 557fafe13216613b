#pragma once
// The descriptor text: pieces "key=value" joined by "&", taken byte for byte
// (no URL decoding). Plain keys fill record 0; a plain key followed by a
// decimal number fills that record. No Windows header: also built natively.
#include "download/descriptor_record.h"

#include <string_view>
#include <vector>

// The most records one descriptor may describe. A key whose index is at or
// beyond it is skipped: a hostile "title2147483647=" costs nothing.
constexpr int kMaxDescriptorRecords = 256;

struct CDescriptorParse {
    std::vector<DescriptorRecord> records;
    // Some key was skipped because its index is at or beyond the cap.
    bool capped = false;
};

// The records the text describes, at least one and at most
// kMaxDescriptorRecords: as many as the last indexed key below the cap asks
// for (the count follows that key, it is not a maximum). The text ends at
// its first zero byte.
CDescriptorParse ParseDescriptorRecords(std::string_view text);

// The same parse into a caller's array: fills up to capacity records (all
// of them zeroed first) and returns how many records the text describes,
// which may exceed the capacity but never kMaxDescriptorRecords.
int ParseDescriptor(std::string_view text, DescriptorRecord* records, int capacity);

// The import targets (kTarget* bits) and play target of record index, looked
// up in the raw text as "Import"/"Play" with the index appended for index > 0.
unsigned DescriptorImportTargets(std::string_view text, int index);
int DescriptorPlayTarget(std::string_view text, int index);
void LookUpTargets(std::string_view text, int index, DescriptorRecord& record);
