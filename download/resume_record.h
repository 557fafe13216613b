#pragma once
// The resume record of a title being transferred: where its partial file
// came from and where it is stored, under the settings sub-key named by the
// product id and codec. A partial file is continued only when both match.
#include "download/descriptor_record.h"

#include <string>

struct CResumeRecord {
    std::wstring url;
    std::wstring localPath;
};

// "\<product id>_<codec>", the settings sub-path of the record.
std::wstring ResumeRecordSubPath(const DescriptorRecord& record);
bool ReadResumeRecord(const DescriptorRecord& record, CResumeRecord& resume);
bool WriteResumeRecord(const DescriptorRecord& record, const CResumeRecord& resume);
void DeleteResumeRecord(const DescriptorRecord& record);
