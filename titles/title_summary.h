#pragma once
// The summary of a downloaded title that the download window shows: title,
// author, narrator, provider, duration and format, and the description.
#include "titles/title_record.h"

#include <windows.h>
#include <string>

// The labels, from the string resources of a module (titles/title_strings.rc).
struct CTitleSummaryLabels {
    std::wstring title, author, narrator, provider, duration, description;
    std::wstring formatLine;     // "Format: %s "
    std::wstring unknownFormat;  // the name of a format code that has none

    static CTitleSummaryLabels Load(HMODULE module = nullptr);
};

// The main text of an opened record.
std::wstring TitleSummaryMainText(const CTitleRecord& record, const CTitleSummaryLabels& labels);
// The description text; empty when the long description is empty or one blank.
std::wstring TitleSummaryDescription(const CTitleRecord& record, const CTitleSummaryLabels& labels);

// Opens the record from path and makes both texts with the labels of the
// calling program; false (and the texts untouched) when the file is missing
// or cannot be read, which the log tells.
bool MakeTitleSummary(CTitleRecord& record, const std::wstring& path, std::wstring& mainText,
                      std::wstring& descriptionText);
