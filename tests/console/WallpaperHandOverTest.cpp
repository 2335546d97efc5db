// Apply as the user meets it with a desktop driven by its settings tool: the
// window answers while the tool runs, and a desktop whose copy of the picture
// cannot be written is told to the user.

#include "tests/console/WallpaperFixture.h"

#include "tests/support/FakeToolRunner.h"
#include "tests/support/ReadOnlyFile.h"

#include "console/WallPaper.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace platform;
using namespace testing_support;

namespace {

class WallpaperHandOver : public WallpaperFixture {
protected:
    TempDir m_data;
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_data.Path().string()};
    ScopedToolRunner m_runner;
};

TEST_F(WallpaperHandOver, AnotherApplyWhileTheDesktopsToolRunsIsRefused) {
    TConsole &c = Begin();
    ScopedEnv desktop("MURALTO_DESKTOP", std::string("kde"));
    SelectFile(c, PictureFixture(""), "photo.jpg");
    // The tool ends once the window has handled a click made meanwhile (or
    // gives up after a minute).
    std::atomic<bool> running{false};
    std::atomic<bool> clicked{false};
    m_runner->scripts["plasma-apply-wallpaperimage"] = [&](const std::vector<std::string> &) {
        running = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!clicked && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return TToolResult{true, false, 0, {}};
    };
    std::string status;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!running || clicked)
            return;
        c.ui->Preview->click();
        status = c.StatusBar->PanelText(1);
        clicked = true;
    });
    poll.start(1);
    c.ui->Preview->click();
    poll.stop();

    EXPECT_TRUE(clicked) << "the window did not answer while the tool ran";
    EXPECT_EQ(status, "Ocupado!");
    ASSERT_EQ(m_runner->runs.size(), 1u);
    EXPECT_EQ(std::filesystem::path(m_runner->runs[0][1]).parent_path(), m_data.Path() / "muralto");
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_GT(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(c.State, stIdle);
    EXPECT_EQ(c.WallPaperJob, nullptr);
}

TEST_F(WallpaperHandOver, ADataFolderThatCannotBeWrittenIsTold) {
    TConsole &c = Begin();
    KnownWallpaper();
    ScopedEnv desktop("MURALTO_DESKTOP", std::string("mate"));
    const std::filesystem::path folder = m_data.Path() / "muralto";
    std::filesystem::create_directories(folder);
    ScopedReadOnlyFile readOnly(folder.string());
    ASSERT_TRUE(readOnly.Done());
    SelectFile(c, PictureFixture(""), "photo.jpg");
    SelectEntry(c, "/somewhere/else.bmp");
    m_dialogs->Answer(mrOk);
    c.ui->Preview->click();

    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    const std::string &text = m_dialogs->boxes[0].text;
    EXPECT_NE(text.find("Cannot create file \"" + folder.string() + "/wallpaper-"), std::string::npos) << text;
    // The desktop was told nothing, and nothing counts as applied.
    EXPECT_TRUE(m_runner->runs.empty());
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(c.Cfg.CurrentIMG, "");
    EXPECT_EQ(c.State, stIdle);
    EXPECT_EQ(c.WallPaperJob, nullptr);
}

} // namespace
