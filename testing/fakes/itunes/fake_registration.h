#pragma once
// Registering the iTunes stand-in in a prefix: its class with this program
// as the local server, a type library that lets the user-playlist interface
// cross processes, and where its journal and script are.
#include <string>

struct CFakePaths {
    std::wstring journal;
    std::wstring script;
};

CFakePaths ReadFakePaths();
// Process exit codes: 0 done, 1 failed.
int RegisterFake(const std::wstring& journal, const std::wstring& script);
int UnregisterFake();
