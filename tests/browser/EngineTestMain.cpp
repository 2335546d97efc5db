// The main of the browser-engine tests: the real browser (off the record, so
// nothing is written under the home folder) installed for the console, Qt's
// offscreen platform. As root the engine
// needs its sandbox switched off, which only tests and the run script do.

#include "platform/browser/WebEngineBrowser.h"
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MURALTO_DESKTOP", "none", 0);
    if (::geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    platform::TApplication app(argc, argv);
    platform::SetWebBrowserFactory([](QWidget *parent) { return platform::CreateWebEngineBrowser(parent, true); });
    return RUN_ALL_TESTS();
}
