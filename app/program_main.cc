// Entry point of QuorvaDownloadManager.exe.
#include "app/log.h"
#include "app/startup.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    // The log lives from before the application starts until after it ends.
    CLogDump log(DefaultLogFilePath());
    try {
        return RunProgram(commandLine);
    } catch (...) {
        LogPrint(L"Unhandled exception in the program's start-up\n");
        return 1;
    }
}
