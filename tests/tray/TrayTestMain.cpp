// The main of the tray tests: an application object on Qt's X platform,
// connected to an X server of the test program's own, since the tests start
// and end notification areas on it.

#include "tests/support/PrivateXServer.h"

#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    testing_support::PrivateXServer server(640, 480);
    if (!server.Running()) {
        std::fprintf(stderr, "no X server could be started\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No test hands a picture to the desktop of whoever runs it.
    setenv("MURALTO_DESKTOP", "none", 0);
    platform::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
