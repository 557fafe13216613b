#pragma once
// The player stand-in as the import tests use it: the CTest fixture has
// installed it into the test prefix; each test gives it a fresh journal and
// library in a scratch folder and reads back what it was told.
#include "tests/support/scratch_folder.h"

#include <string>
#include <vector>

class CFakeWMP {
public:
    struct COptions {
        std::wstring readOnly;      // attribute names separated by ";"
        bool hasCurrentMedia = false;
    };
    explicit CFakeWMP(const COptions& options);
    CFakeWMP() : CFakeWMP(COptions()) {}
    ~CFakeWMP();

    // Rewrites the stand-in's settings, keeping its journal and library.
    void Configure(const COptions& options);

    // Every journal line, its fields split at tabs.
    std::vector<std::vector<std::wstring>> Journal() const;
    // The lines whose first field is call.
    std::vector<std::vector<std::wstring>> Calls(const std::wstring& call) const;
    // The value of a media's attribute in the library file; empty when unset.
    std::wstring LibraryAttribute(size_t media, const std::wstring& name) const;
    std::wstring JournalPath() const { return m_folder / L"journal.txt"; }

    static std::wstring ConfigPath();
    // The stand-in's full player, as the player's registration names it.
    static const wchar_t kPlayerPath[];

private:
    CScratchFolder m_folder;
};
