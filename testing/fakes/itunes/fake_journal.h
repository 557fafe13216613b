#pragma once
// The iTunes stand-in's journal (one tab-separated line per call: tick
// count, member, arguments, result) and its script of behaviours, both at
// paths the tests chose when they registered the stand-in.
#include <windows.h>
#include <map>
#include <string>
#include <vector>

void WriteJournal(const std::wstring& member, const std::wstring& arguments, HRESULT result);

// What the tests asked of this run, read once when the stand-in starts.
// Script lines:
//   fail <Object.Member> <times|always> [hresult]  the first calls fail
//   in-progress <polls>                            status objects run that long
//   no-status                                      adds answer no status object
//   source <name>                                  one more source
//   playlist <source number> <name>                a user playlist already there
//   media-folder <folder>                          added files move there
struct CFakeScript {
    struct CFailure {
        int remaining = 0;        // -1: always
        HRESULT result = E_FAIL;
    };
    std::map<std::wstring, CFailure> failures;
    int inProgressPolls = 0;
    bool noStatus = false;
    std::vector<std::wstring> extraSources;
    std::vector<std::pair<int, std::wstring>> playlists;
    std::wstring mediaFolder;

    // The failure of the next call of member, or S_OK.
    HRESULT NextResult(const std::wstring& member);
};

CFakeScript& Script();
// Reads the journal and script paths from the registration and the script.
void LoadFakeConfiguration();
