// Entry of the tests that need the toolkit: the application object, then GoogleTest.
#include <cstdlib>

#include <gtest/gtest.h>

#include "Application.h"

int main(int argc, char** argv)
{
    // Listing the tests at build time happens without ctest's environment,
    // and the toolkit aborts without a platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
