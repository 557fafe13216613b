#pragma once
// Resource numbers of the program's string tables, dialogs and icons.

#define IDI_PROGRAM 128

#define IDS_DOWNLOAD_FOLDER_TITLE 103
#define IDS_START_UP_MENU_LINK 104
#define IDS_DISK_SPACE_LOW 190
#define IDS_DECIMAL_SEPARATOR 229
#define IDS_SHORTCUT_DESCRIPTION 10011
#define IDS_START_MENU_LINK 10017
#define IDS_APP_TITLE 10048
