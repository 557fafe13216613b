#include "download/resume_record.h"

#include "app/settings.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace {

// A download URL with its customer and catalogue numbers is longer than a
// setting's 255 characters; read it whole, or it could never be resumed.
constexpr size_t kMaxResumeText = 4096;

// Records of earlier versions were keyed by product and codec alone, so two
// accounts downloading the same title shared one.
std::wstring SharedSubPath(const DescriptorRecord& record)
{
    return L"\\" + Utf8ToWide(FieldText(record.productId)) + L"_" + Utf8ToWide(FieldText(record.codec));
}

bool ReadAt(const std::wstring& subPath, CResumeRecord& resume)
{
    resume.url = GetSettingString(subPath, L"URL", L"", kMaxResumeText);
    resume.localPath = GetSettingString(subPath, L"LocalPath", L"", kMaxResumeText);
    resume.validator = GetSettingString(subPath, L"Validator", L"", kMaxResumeText);
    return !resume.url.empty() && !resume.localPath.empty();
}

// The shared record, when it belongs to this partial file.
bool ReadSharedRecordOf(const DescriptorRecord& record, const std::wstring& partialPath,
                        CResumeRecord& resume)
{
    CResumeRecord shared;
    if (!ReadAt(SharedSubPath(record), shared) || !IsSamePath(shared.localPath, partialPath))
        return false;
    resume = shared;
    return true;
}

void RetireSharedRecordOf(const DescriptorRecord& record, const std::wstring& partialPath)
{
    CResumeRecord shared;
    if (ReadSharedRecordOf(record, partialPath, shared))
        DeleteSettingKey(SharedSubPath(record));
}

} // namespace

std::wstring ResumeRecordSubPath(const DescriptorRecord& record)
{
    return SharedSubPath(record) + L"_" + Utf8ToWide(FieldText(record.userId));
}

bool ReadResumeRecord(const DescriptorRecord& record, const std::wstring& partialPath,
                      CResumeRecord& resume)
{
    return ReadAt(ResumeRecordSubPath(record), resume) || ReadSharedRecordOf(record, partialPath, resume);
}

bool WriteResumeRecord(const DescriptorRecord& record, const CResumeRecord& resume)
{
    std::wstring subPath = ResumeRecordSubPath(record);
    bool written = SetSettingString(subPath, L"URL", resume.url) &&
                   SetSettingString(subPath, L"LocalPath", resume.localPath) &&
                   SetSettingString(subPath, L"Validator", resume.validator);
    if (written)
        RetireSharedRecordOf(record, resume.localPath);
    return written;
}

bool WriteResumeValidator(const DescriptorRecord& record, const std::wstring& validator)
{
    return SetSettingString(ResumeRecordSubPath(record), L"Validator", validator);
}

void DeleteResumeRecord(const DescriptorRecord& record, const std::wstring& partialPath)
{
    DeleteSettingKey(ResumeRecordSubPath(record));
    RetireSharedRecordOf(record, partialPath);
}
