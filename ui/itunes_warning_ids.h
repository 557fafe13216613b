#pragma once
// The format warning's template and controls (ui/itunes_warning.rc). Its
// check box is the program's common "do not show again" box.
#define IDD_ITUNES_WARNING 132
#define IDC_FORMAT_WARNING_TEXT 1001
