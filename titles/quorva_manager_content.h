#pragma once
// Writing a title straight into QuorvaManager's content file, which it reads
// when it next starts: an inbox storage of item storages, and a folder
// storage per parent title.
#include "titles/title_record.h"
#include <windows.h>
#include <string>

// S_OK or S_FALSE when done (S_FALSE: nothing to do, as when there is no
// content file or the title is there already); otherwise the storage error,
// logged, and no half-written item is left in the file.
HRESULT WriteTitleIntoContentFile(const std::wstring& titlePath, const CTitleRecord& title);
