// The main of every test program but the interface's (which have
// UiTestMain.cpp): GoogleTest's own, with compose runs serial unless a test
// asks for threads in its request, as the concurrency tests do.

#include "compose/ComposeWorkers.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qv::engine::setComposeThreadDefault(1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
