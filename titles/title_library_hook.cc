// Answers the delay-load helper's pre-load notification for the audio-title
// library with the file found by FindTitleLibrary; everything else, and
// every other library, is left to the loader. Linked into each binary that
// binds the library late.
#include "titles/title_library_location.h"
#include "win/shell_folders.h"

#include <delayimp.h>

namespace {

FARPROC WINAPI TitleLibraryDelayLoadHook(unsigned notification, PDelayLoadInfo info)
{
    try {
        if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr)
            return nullptr;
        if (::lstrcmpiA(info->szDll, kTitleLibraryImportName) != 0)
            return nullptr;
        std::wstring path = FindTitleLibrary(CurrentModule());
        if (path.empty())
            return nullptr;
        return reinterpret_cast<FARPROC>(::LoadLibraryW(path.c_str()));
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = TitleLibraryDelayLoadHook;
}
