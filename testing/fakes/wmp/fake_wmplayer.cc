// The full player of the stand-in: records the command line it was started
// with in the same journal as the control.
#include "testing/fakes/wmp/fake_journal.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LoadFakeConfig();
    Journal({L"player", ::GetCommandLineW()});
    return 0;
}
