// The main of every test program: an application object on Qt's offscreen
// platform (unless a test program asks for a real X server), then the tests.

#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No test hands a picture to the desktop of whoever runs it.
    setenv("MURALTO_DESKTOP", "none", 0);
    platform::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
