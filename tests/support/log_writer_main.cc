// A second process for the log tests: opens the log file given as the first
// argument and writes the given number of numbered lines, tagged with the
// second argument, as fast as it can.
#include "app/log.h"

#include <cstdlib>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    CLogDump log(argv[1]);
    if (!log.IsOpen())
        return 3;
    int count = _wtoi(argv[3]);
    for (int line = 0; line < count; ++line)
        LogPrint(L"writer %s line %d of a message long enough to notice a torn write\n", argv[2], line);
    return 0;
}
