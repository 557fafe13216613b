#pragma once
// What the player stand-in was told to do: its settings file beside the
// DLL names the journal it appends to and the library file it keeps, and
// scripts how it answers.
#include <string>
#include <vector>

struct CFakeConfig {
    std::wstring journalPath;
    std::wstring libraryPath;
    // Attributes the player holds read-only.
    std::vector<std::wstring> readOnly;
    // The player already has a media of its own when it is created.
    bool hasCurrentMedia = false;
};

// Reads fake_wmp.ini from the folder of the stand-in's own file.
CFakeConfig LoadFakeConfig();

// A file's bytes; empty when it cannot be read.
std::string ReadFakeFile(const std::wstring& path);

// Appends one line: the fields joined by tabs, in UTF-8.
void Journal(const std::vector<std::wstring>& fields);
