#pragma once
// Registry writes for the registrations: every failure goes to the
// diagnostic log with the registry's error, in the words the support team
// searches the log for, and the caller decides whether to go on.
#include "win/registry.h"

#include <string>
#include <vector>

// "HKEY_CLASSES_ROOT\.qdh": a key as the log names it.
std::wstring KeyText(HKEY root, const std::wstring& path);

// Logs "Failed to <what>. Error <result>." unless the call succeeded;
// answers whether it did.
bool LogIfFailed(LONG result, const std::wstring& what);

// Creates (or opens) the key for writing; logs "Failed to open "<key>" key."
// when it cannot.
bool CreateKeyLogged(HKEY root, const std::wstring& path, CRegKey& key);

// One value of a registry row: a string, or a DWORD.
struct CRegValue {
    static CRegValue Text(const wchar_t* name, std::wstring text)
    {
        return {name, std::move(text), 0, false};
    }
    static CRegValue Dword(const wchar_t* name, DWORD number) { return {name, L"", number, true}; }

    const wchar_t* name;
    std::wstring text;
    DWORD number;
    bool isDword;
};

// Creates the key and writes the values in order. A value that cannot be
// set is logged and the rest are still written; false only when the key
// itself cannot be created.
bool WriteRowLogged(HKEY root, const std::wstring& path, const std::vector<CRegValue>& values);
