// Entry point of every test executable: COM is initialised for the main
// thread, as the program's user-interface thread has it.
#include "win/com.h"

#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv)
{
    CComInit com;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
