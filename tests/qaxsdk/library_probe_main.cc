// Binds the title library late, as the product's binaries do, and writes the
// file it was loaded from into the file named by its one argument. Exits 0
// when the library answered the call.
#include "qaxsdk/include/QAXSDKWin.h"
#include "tests/support/scratch_folder.h"
#include "win/shell_folders.h"
#include "win/text.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    DWORD duration = 0;
    int result = QAXGetDuration(0xFFFFFFFFu, &duration);
    HMODULE library = ::GetModuleHandleW(L"QAXSDKWin.dll");
    if (library == nullptr)
        library = ::GetModuleHandleW(L"QAXSDKWinDll.dll");
    WriteFileBytes(argv[1], library != nullptr ? WideToUtf8(ModuleFilePath(library)) : std::string());
    return result == QAX_E_INVALID_HANDLE ? 0 : 1;
}
