#pragma once
// String resources of the title summary (titles/title_strings.rc, included
// by the resource script of each binary that shows a summary).
#define IDS_FORMAT_LINE 112
#define IDS_SUMMARY_TITLE 192
#define IDS_SUMMARY_AUTHOR 193
#define IDS_SUMMARY_NARRATOR 194
#define IDS_SUMMARY_PROVIDER 195
#define IDS_SUMMARY_DURATION 196
#define IDS_SUMMARY_DESCRIPTION 197
#define IDS_FORMAT_UNKNOWN 61391
