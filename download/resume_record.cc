#include "download/resume_record.h"

#include "app/settings.h"
#include "win/text.h"

std::wstring ResumeRecordSubPath(const DescriptorRecord& record)
{
    return L"\\" + Utf8ToWide(FieldText(record.productId)) + L"_" + Utf8ToWide(FieldText(record.codec));
}

// A download URL with its customer and catalogue numbers is longer than a
// setting's 255 characters; read it whole, or it could never be resumed.
constexpr size_t kMaxResumeText = 4096;

bool ReadResumeRecord(const DescriptorRecord& record, CResumeRecord& resume)
{
    std::wstring subPath = ResumeRecordSubPath(record);
    resume.url = GetSettingString(subPath, L"URL", L"", kMaxResumeText);
    resume.localPath = GetSettingString(subPath, L"LocalPath", L"", kMaxResumeText);
    return !resume.url.empty() && !resume.localPath.empty();
}

bool WriteResumeRecord(const DescriptorRecord& record, const CResumeRecord& resume)
{
    std::wstring subPath = ResumeRecordSubPath(record);
    return SetSettingString(subPath, L"URL", resume.url) &&
           SetSettingString(subPath, L"LocalPath", resume.localPath);
}

void DeleteResumeRecord(const DescriptorRecord& record)
{
    DeleteSettingKey(ResumeRecordSubPath(record));
}
