#pragma once
// What every test of the console window needs: a program folder of its own with
// the files the console reads at start-up, an empty registry store, scripted
// dialogs, and the process-wide state put back after the test.

#include "Main.h"

#include "ConfigHome.h"
#include "FakeWebBrowser.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include "platform/AppPath.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <memory>

class ConsoleTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
    }
    void TearDown() override {
        m_console.reset();
        platform::SetProgramFolderForTesting("");
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
        platform::SetLastError(0);
    }
    TConsole &Start() {
        m_console = std::make_unique<TConsole>();
        return *m_console;
    }

    testing_support::TempDir m_folder;
    testing_support::ScopedConfigHome m_configHome;
    testing_support::ScopedDialogs m_dialogs;
    testing_support::ScopedFakeWebBrowser m_browser;
    std::unique_ptr<TConsole> m_console;
};
