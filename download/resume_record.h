#pragma once
// The resume record of a title being transferred: where its partial file
// came from, where it is stored and which version of the title on the
// server it holds, under a settings sub-key named by the product id, the
// codec and the user. A partial file is continued only when URL and path
// match; the validator makes the server send the title afresh if it changed.
#include "download/descriptor_record.h"

#include <string>

struct CResumeRecord {
    std::wstring url;
    std::wstring localPath;
    std::wstring validator; // the server's ETag or Last-Modified; may be empty
};

// "\<product id>_<codec>_<user id>", the settings sub-path of the record.
std::wstring ResumeRecordSubPath(const DescriptorRecord& record);
// Reads the record of this title; a record written before the user was part
// of the key is taken when it names the same partial file.
bool ReadResumeRecord(const DescriptorRecord& record, const std::wstring& partialPath,
                      CResumeRecord& resume);
// Writes the record, and retires such an older record of the same file.
bool WriteResumeRecord(const DescriptorRecord& record, const CResumeRecord& resume);
bool WriteResumeValidator(const DescriptorRecord& record, const std::wstring& validator);
void DeleteResumeRecord(const DescriptorRecord& record, const std::wstring& partialPath);
