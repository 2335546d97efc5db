// The wallpaper job and its recovery in the running agent window: pictures
// from the tray menu, "Atualizar" and the theme service, on a site on
// 127.0.0.1, with the desktop on an X server of the test's own and the values
// read back from the registry store.

#include "tests/agent/AgentTestBase.h"
#include "tests/agent/JobFixture.h"

#include "agent/AgentMessages.h"

#include "tests/support/NetworkSupport.h"
#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestHttpServer.h"

#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/gui/Application.h"
#include "platform/picture/Bitmap.h"

#include <QAction>

#include <array>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

using namespace platform;
using namespace testing_support;

namespace {

constexpr int kScreenWidth = TestDesktop::kWidth;
constexpr int kScreenHeight = TestDesktop::kHeight;

std::string Blocks() { return TestDesktop::BlocksBmp(); }

class AgentJob : public AgentTestBase {
protected:
    void SetUp() override {
        AgentTestBase::SetUp();
        if (!m_desktop.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        m_savedConnected = Connected.load();
        m_site.Serve("/users/accesscount.php", "ok");
        m_site.Serve("/pics/blocks.bmp", Blocks(), "image/bmp");
        // The theme service answers with a JPEG picture.
        m_site.Serve("/scantheme.php", ReadFileBytes(PictureFixture("photo.jpg")), "image/jpeg");
        m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort()));
        m_folder.Write("sea.bmp", Blocks());
        SetClockForTesting([] { return 46000.75; });
    }
    void TearDown() override {
        SetClockForTesting({});
        Connected = m_savedConnected;
        AgentTestBase::TearDown();
    }

    // The agent started on an image set, online, its client pointed at the site.
    TMainForm &StartOnline(const std::vector<std::string> &entries) {
        std::string set;
        for (const std::string &entry : entries)
            set += "1|" + entry + "\r\n";
        StoreImageSet(set);
        TMainForm &form = Start();
        // The test drives the jobs itself: the scheduler's passes would find
        // the machine offline (connection type 0) and change pictures too.
        form.ActionManager.reset();
        form.HTTPc.SetHost("127.0.0.1");
        form.HTTPc.SetPort(m_site.Port());
        Connected = true;
        // A desktop that shows one colour until the agent changes it.
        m_desktop.ShowOneColour(WallpaperFile);
        return form;
    }
    bool BlocksShown() { return m_desktop.BlocksShown(); }
    std::string Stored(const std::string &name) {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey("Software\\Muralto", false));
        return registry.ReadString(name);
    }
    std::int32_t StoredNumber(const std::string &name) {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey("Software\\Muralto", false));
        return registry.ReadInteger(name);
    }

    TestDesktop m_desktop;
    TestHttpServer m_site;
    bool m_savedConnected = false;
};

TEST_F(AgentJob, LocalWebAndThemePicturesReachTheDesktopAndTheRegistry) {
    const std::string local = m_folder.File("sea.bmp");
    const std::string web = m_site.Url("/pics/blocks.bmp");
    TMainForm &form = StartOnline({local, web});
    const std::vector<QAction *> entries = PictureEntries(form);
    ASSERT_EQ(entries.size(), 2u);

    // A local picture from the tray menu.
    entries[0]->trigger();
    EXPECT_TRUE(BlocksShown());
    EXPECT_EQ(Stored("cfg_CurrentIMG"), local);
    EXPECT_EQ(StoredNumber("cfg_CurrentImgPos"), 0);
    EXPECT_TRUE(m_site.Requests().empty());

    // A web picture from the tray menu, with its counter request.
    m_desktop.ShowOneColour(WallpaperFile);
    entries[1]->trigger();
    EXPECT_TRUE(BlocksShown());
    EXPECT_EQ(Stored("cfg_CurrentIMG"), web);
    EXPECT_EQ(StoredNumber("cfg_CurrentImgPos"), 1);
    EXPECT_EQ(m_site.CountOf("/pics/blocks.bmp"), 1);
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 1);
    EXPECT_EQ(form.ConStatus->PanelText(1), "Download concluido.");

    // "Atualizar" with a theme chosen asks the theme service first.
    form.Cfg.Theme = "Flores do Campo";
    m_desktop.ShowOneColour(WallpaperFile);
    form.ui->Atualizaragora->trigger();
    ASSERT_EQ(m_site.CountOf("/scantheme.php"), 1);
    EXPECT_EQ(m_site.Requests()[2].target, "/scantheme.php?tmh=flores%20do%20campo");
    TBitmap written;
    written.LoadFromFile(WallpaperFile);
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), written), "");
    EXPECT_EQ(Stored("cfg_CurrentIMG"), "http://" + m_site.HostPort() + "/scantheme.php?tmh=flores%20do%20campo");
    EXPECT_EQ(StoredNumber("cfg_CurrentImgPos"), -1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(form.State, stIdle);
}

TEST_F(AgentJob, WithoutLocalPictureNoKeepsTheAgentRunning) {
    TMainForm &form = StartOnline({"http://www.site.example/a.jpg", "http://www.site.example/b.jpg"});
    form.HTTPc.Request().ProxyServer = "127.0.0.1";
    form.HTTPc.Request().ProxyPort = RefusedPort();
    form.Cfg.CurrentIMG = "/home/ana/antes.jpg";
    form.Cfg.CurrentImgPos = 5;
    const bool visible = form.isVisible();
    m_dialogs->Answer(mrNo);
    form.ui->Atualizaragora->trigger();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(m_dialogs->boxes[0].text, Format(form.Msg(msgNoLocalPicture), {"\r", "\r"}));
    EXPECT_EQ(Stored("cfg_CurrentIMG"), "/home/ana/antes.jpg");
    EXPECT_EQ(StoredNumber("cfg_CurrentImgPos"), 5);
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(form.isVisible(), visible);
    EXPECT_EQ(form.State, stIdle);
}

TEST_F(AgentJob, WithoutLocalPictureYesEndsTheAgentOnce) {
    TMainForm &form = StartOnline({"http://www.site.example/a.jpg"});
    form.HTTPc.Request().ProxyServer = "127.0.0.1";
    form.HTTPc.Request().ProxyPort = RefusedPort();
    m_dialogs->Answer(mrYes);
    form.ui->Atualizaragora->trigger();
    EXPECT_EQ(m_dialogs->boxes.size(), 1u); // no error box after it
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(AgentJob, AfterSairNoJobRunsAndNothingIsShown) {
    TMainForm &form = StartOnline({m_folder.File("gone.jpg"), m_folder.File("sea.bmp")});
    form.SairClick(nullptr);
    form.ui->Atualizaragora->trigger();
    form.AppEventsException(nullptr, EFOpenError("gone"));
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(ReadFileBytes(WallpaperFile).size(), SolidBlocks(kScreenWidth, kScreenHeight, 1, 1).ByteSize() + 54);
}

TEST_F(AgentJob, ApplicationErrorOfAMissingFileTriesTheNextPicture) {
    TMainForm &form = StartOnline({m_folder.File("gone.jpg"), m_folder.File("sea.bmp")});
    form.Cfg.CurrentIMG = m_folder.File("gone.jpg");
    form.AppEventsException(nullptr, EFOpenError("gone"));
    EXPECT_TRUE(BlocksShown());
    EXPECT_EQ(Stored("cfg_CurrentIMG"), m_folder.File("sea.bmp"));
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// Files of this process may not grow past a size while the object lives: a
// write beyond it fails with "File too large", as on a full disk, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

TEST_F(AgentJob, WallpaperThatCannotBeWrittenIsReportedAndTheAtStartRuleEnds) {
    // A picture whose bitmap file is larger than the folder can take.
    const std::string large = m_folder.File("large.bmp");
    SolidBlocks(800, 600, 2, 2).SaveToFile(large);
    TMainForm &form = StartOnline({large});
    form.Cfg.Action = 0; // at start
    const std::string before = ReadFileBytes(WallpaperFile);
    const std::string lastChange = Stored("cfg_LastAplly");
    m_dialogs->Answer(mrOk);
    {
        FileSizeLimit limit(256 * 1024);
        ASSERT_TRUE(limit.Set());
        form.RunSchedule();
    }
    // The job's error, reported by the error handler with the error's number.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    const std::string number = std::to_string(10000 + EFBIG);
    EXPECT_NE(m_dialogs->boxes[0].text.find(number), std::string::npos) << m_dialogs->boxes[0].text;
    EXPECT_NE(m_dialogs->boxes[0].text.find("File too large"), std::string::npos) << m_dialogs->boxes[0].text;
    // The rule ends the agent as after any failed change; nothing changed and
    // no temporary file is left.
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(ReadFileBytes(WallpaperFile), before);
    EXPECT_EQ(Stored("cfg_LastAplly"), lastChange);
    for (const auto &entry : std::filesystem::directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("wallpaper.bmp.", 0), std::string::npos) << entry.path();
    EXPECT_EQ(form.State, stIdle);
}

} // namespace
