// The agent's change handed to a desktop driven by its settings tool, whose
// copy of the picture cannot be written: told to the user as the error it is,
// and the change is not recorded.

#include "tests/agent/AgentTestBase.h"
#include "tests/agent/JobFixture.h"

#include "tests/support/FakeToolRunner.h"
#include "tests/support/Pictures.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/TempDir.h"

#include "platform/Dialogs.h"

#include <QAction>

#include <filesystem>

using namespace platform;
using namespace testing_support;

namespace {

// Each test runs with a desktop of its own and a data folder under a temporary directory, so the
// picture copy the settings tool would read lands where the test can lock it.
class AgentHandOver : public AgentTestBase {
protected:
    void SetUp() override {
        AgentTestBase::SetUp();
        if (!m_desktop.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        // The picture the menu entry points at is a readable bitmap, so only the copy into the
        // data folder can fail.
        m_folder.Write("sea.bmp", TestDesktop::BlocksBmp());
    }

    TestDesktop m_desktop;
    TempDir m_data;
    // The data folder resolves inside m_data, which is why the test expects the failing file under
    // m_data/muralto.
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_data.Path().string()};
    ScopedToolRunner m_runner;
};

TEST_F(AgentHandOver, ADataFolderThatCannotBeWrittenIsToldAndNothingIsRecorded) {
    StoreImageSet("1|" + m_folder.File("sea.bmp") + "\r\n");
    TMainForm &form = Start();
    // Releasing the action manager stops scheduler passes, so the menu entry is the only change.
    form.ActionManager.reset();
    m_desktop.ShowOneColour(WallpaperFile);
    // The desktop name selects the hand-over to the settings tool instead of a direct change.
    ScopedEnv desktop("MURALTO_DESKTOP", std::string("mate"));
    const std::filesystem::path folder = m_data.Path() / "muralto";
    std::filesystem::create_directories(folder);
    // The folder is made read-only after it exists, so creating the wallpaper copy inside it
    // fails.
    ScopedReadOnlyFile readOnly(folder.string());
    ASSERT_TRUE(readOnly.Done());
    const std::vector<QAction *> entries = PictureEntries(form);
    ASSERT_EQ(entries.size(), 1u);
    // The error box is answered in advance; without an answer the modal box would block the
    // trigger.
    m_dialogs->Answer(mrOk);
    entries[0]->trigger();

    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    const std::string &text = m_dialogs->boxes[0].text;
    // The message names the file the agent tried to create: the folder path plus a name starting
    // with "wallpaper-".
    EXPECT_NE(text.find("Cannot create file \"" + folder.string() + "/wallpaper-"), std::string::npos) << text;
    // The tool was never run, because the copy failed first.
    EXPECT_TRUE(m_runner->runs.empty());
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Muralto", false));
    // The stored current picture must not be the one just chosen.
    EXPECT_NE(registry.ReadString("cfg_CurrentIMG"), m_folder.File("sea.bmp"));
    // The failure leaves the agent idle again.
    EXPECT_EQ(form.State, stIdle);
}

} // namespace
