#pragma once
// What every test of a program's main window needs: a program folder of its
// own with the files a program reads at start-up, an empty registry store,
// scripted dialogs, and the process-wide state put back after the test.
// A test of a window derives from it and destroys its window before
// ProgramTestBase::TearDown runs.

#include "tests/support/ConfigHome.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

#include "platform/AppPath.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "shared/ShareMisc.h"

#include <gtest/gtest.h>

class ProgramTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
    }
    void TearDown() override {
        platform::SetProgramFolderForTesting("");
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
        platform::SetLastError(0);
    }

    testing_support::TempDir m_folder;
    testing_support::ScopedConfigHome m_configHome;
    testing_support::ScopedDialogs m_dialogs;
};
