#pragma once
// One title as an item storage of QuorvaManager's content file.
#include "titles/title_record.h"
#include <objidl.h>
#include <string>

// Creates the item of the title file in parent. S_FALSE when the same title
// of the same account is there already (nothing changes); the class write's
// result when written; a failure leaves no half-written item behind.
HRESULT CreateTitleItem(IStorage* parent, const CTitleRecord& title, const std::wstring& fullPath);
