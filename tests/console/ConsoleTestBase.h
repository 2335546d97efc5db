#pragma once
// The base of the console window's tests: the shared program test base, a fake
// browser in place of the real one, and the console window it starts.

#include "console/Main.h"

#include "tests/support/FakeWebBrowser.h"
#include "tests/support/ProgramTestBase.h"

#include <memory>

class ConsoleTestBase : public ProgramTestBase {
protected:
    void TearDown() override {
        m_console.reset();
        ProgramTestBase::TearDown();
    }
    TConsole &Start() {
        m_console = std::make_unique<TConsole>();
        return *m_console;
    }

    testing_support::ScopedFakeWebBrowser m_browser;
    std::unique_ptr<TConsole> m_console;
};
