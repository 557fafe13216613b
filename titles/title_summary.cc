/*
 * Builds the two texts of a title summary from a CTitleRecord and labels loaded from string
 * resources. MakeTitleSummary opens the record, loads the labels and fills in the main text and
 * the description. The description starts with a blank line so it can follow the main text
 * directly.
 */
#include "titles/title_summary.h"

#include "app/log.h"
#include "titles/title_strings.h"
#include "titles/title_text.h"
#include "win/resources.h"
#include "win/shell_folders.h"
#include "win/text.h"

CTitleSummaryLabels CTitleSummaryLabels::Load(HMODULE module)
{
    CTitleSummaryLabels labels;
    labels.title = LoadResString(IDS_SUMMARY_TITLE, module);
    labels.author = LoadResString(IDS_SUMMARY_AUTHOR, module);
    labels.narrator = LoadResString(IDS_SUMMARY_NARRATOR, module);
    labels.provider = LoadResString(IDS_SUMMARY_PROVIDER, module);
    labels.duration = LoadResString(IDS_SUMMARY_DURATION, module);
    labels.description = LoadResString(IDS_SUMMARY_DESCRIPTION, module);
    // formatLine is later given the format name as its one argument.
    labels.formatLine = LoadResString(IDS_FORMAT_LINE, module);
    labels.unknownFormat = LoadResString(IDS_FORMAT_UNKNOWN, module);
    return labels;
}

namespace {

std::wstring LabelLine(const std::wstring& label, const std::wstring& value)
{
    return label + L": " + value;
}

} // namespace

// Put together piece by piece rather than through the platform's formatter,
// whose 1,023-character limit would cut long titles and descriptions short.
std::wstring TitleSummaryMainText(const CTitleRecord& record, const CTitleSummaryLabels& labels)
{
    // A code with no name, such as 9, shows the unknownFormat label instead.
    std::wstring format = TitleFormatName(record.formatCode);
    if (format.empty())
        format = labels.unknownFormat;
    // Lines end with CRLF, with a blank line after the title line. The duration is in whole
    // seconds: 3725400 ms shows as "01:02:05".
    return LabelLine(labels.title, record.shortTitle) + L"\r\n\r\n" +
           LabelLine(labels.author, record.author) + L"\r\n" +
           LabelLine(labels.narrator, record.narrator) + L"\r\n" +
           LabelLine(labels.provider, record.provider) + L"\r\n" +
           LabelLine(labels.duration, TitleDurationText(record.durationMs / 1000)) + L"\r\n" +
           FormatPlatform(labels.formatLine.c_str(), format.c_str());
}

std::wstring TitleSummaryDescription(const CTitleRecord& record, const CTitleSummaryLabels& labels)
{
    if (record.longDescription.empty() || record.longDescription == L" ")
        return std::wstring();
    // The description is cleaned of tags and line breaks before it is labelled.
    return L"\r\n\r\n" + LabelLine(labels.description, CleanTitleText(record.longDescription));
}

bool MakeTitleSummary(CTitleRecord& record, const std::wstring& path, std::wstring& mainText,
                      std::wstring& descriptionText)
{
    // A missing file returns false without a log line; only a failed open is logged.
    if (!FileExists(path))
        return false;
    if (!record.Open(path)) {
        LogPrint(L"Cannot get file \"%s\" metadata", path.c_str());
        return false;
    }
    CTitleSummaryLabels labels = CTitleSummaryLabels::Load();
    mainText = TitleSummaryMainText(record, labels);
    descriptionText = TitleSummaryDescription(record, labels);
    return true;
}
