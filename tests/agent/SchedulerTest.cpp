#include "tests/agent/AgentNetworkFixture.h"

#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace platform;

namespace {

// The wallpaper job as the scheduler sees it: counts its runs, notes the
// picture each was asked for and whether the end of the program had been
// requested when it ran, and does what the test tells it.
class ScriptedJob : public TWallPaper {
public:
    explicit ScriptedJob(TMainForm &form) : TWallPaper(form.Host()) {}
    void Execute() override {
        ++runs;
        requested.push_back(RequestedImage);
        endRequestedDuringRun = endRequestedDuringRun || Application()->Terminated();
        RequestedImage.clear();
        if (work)
            work();
    }
    int runs = 0;
    std::vector<std::string> requested;
    bool endRequestedDuringRun = false;
    std::function<void()> work;
};

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(DateParts{y, mo, d, h, mi, s, ms});
}

} // namespace

class SchedulerTest : public AgentNetworkFixture {
protected:
    ScriptedJob &FakeJob(TMainForm &form) {
        auto job = std::make_unique<ScriptedJob>(form);
        ScriptedJob &ref = *job;
        form.WallPaperJob = std::move(job);
        return ref;
    }
};

TEST_F(SchedulerTest, RulesThroughTheScheduleStep) {
    const TDateTime monday1st = At(2027, 2, 1, 9);
    struct Case {
        const char *what;
        std::int32_t action;
        std::int32_t hours;
        TDateTime last, now;
        bool online, pending;
        int runs;
        bool ends;
        bool pendingAfter;
    } cases[] = {
        {"at start", 0, 3, 0.0, monday1st, false, false, 1, true, false},
        {"daily, across midnight", 1, 3, At(2027, 2, 1, 23, 59), At(2027, 2, 2, 0, 0, 1), false, false, 1, false,
         false},
        {"daily, same day", 1, 3, At(2027, 2, 1, 0, 1), At(2027, 2, 1, 23, 59), false, false, 0, false, false},
        {"hourly, 3 h at 13:00:00.000", 2, 3, At(2027, 2, 1, 10), At(2027, 2, 1, 13), false, false, 0, false, false},
        {"hourly, 3 h at 13:00:00.001", 2, 3, At(2027, 2, 1, 10), At(2027, 2, 1, 13, 0, 0, 1), false, false, 1, false,
         false},
        {"hourly, 0 h a second later", 2, 0, At(2027, 2, 1, 10), At(2027, 2, 1, 10, 0, 1), false, false, 0, false,
         false},
        {"hourly, -1 h", 2, -1, At(2027, 2, 1, 10), At(2027, 2, 1, 10, 30), false, false, 0, false, false},
        {"hourly, INT_MIN h", 2, INT32_MIN, At(2027, 2, 1, 10), At(2027, 2, 1, 10, 59), false, false, 0, false, false},
        {"weekly, Monday the 8th", 3, 3, monday1st, At(2027, 2, 8, 7), false, false, 1, true, false},
        {"weekly, Tuesday the 9th", 3, 3, monday1st, At(2027, 2, 9, 7), false, false, 0, true, false},
        {"on connect, new connection", 4, 3, 0.0, monday1st, true, true, 1, false, false},
        {"on connect, served", 4, 3, 0.0, monday1st, true, false, 0, false, false},
        {"on connect, offline", 4, 3, 0.0, monday1st, false, true, 0, false, true},
        {"rule 5", 5, 3, 0.0, monday1st, true, true, 0, false, true},
        {"rule -1", -1, 3, 0.0, monday1st, true, true, 0, false, true},
    };
    for (const Case &k : cases) {
        TMainForm &form = StartStill(0, k.action);
        ScriptedJob &job = FakeJob(form);
        form.Cfg.TimeLenght = k.hours;
        form.Cfg.LastAplly = k.last;
        SetClockForTesting([&k] { return k.now; });
        Connected = k.online;
        OnConnectPending = k.pending;
        form.RunSchedule();
        EXPECT_EQ(job.runs, k.runs) << k.what;
        EXPECT_EQ(Application()->Terminated(), k.ends) << k.what;
        EXPECT_FALSE(job.endRequestedDuringRun) << k.what << ": the end comes after the job";
        EXPECT_EQ(bool(OnConnectPending), k.pendingAfter) << k.what;
        m_form.reset();
        Application()->ClearTerminated();
    }
}

TEST_F(SchedulerTest, BusyScheduleStepShowsBusyAndStartsNothing) {
    TMainForm &form = StartStill(0, 0);
    ScriptedJob &job = FakeJob(form);
    for (std::uint8_t state : {stJobRunning, stRefreshing}) {
        form.State = state;
        form.ConStatus->SetPanelText(1, "");
        form.RunSchedule();
        EXPECT_EQ(Panel(1), "Ocupado!");
        EXPECT_EQ(job.runs, 0);
        EXPECT_FALSE(Application()->Terminated());
    }
}

TEST_F(SchedulerTest, PassesInsideAManualJobOrItsRecoveryStartNoJob) {
    // A failed manual job's recovery shows a box; the passes that run inside
    // its message loop must not start another job, or boxes pile up without end.
    TMainForm &form = StartAgent(0, 5);
    ScriptedJob &job = FakeJob(form);
    form.Cfg.Action = 2;
    form.Cfg.TimeLenght = 1;
    form.Cfg.LastAplly = 0.0; // due at every pass
    int depth = 0;
    int deepest = 0;
    // Which job is the manual one: the button's runs at once; the list's is
    // the one asked for the chosen picture (while the list is used, a pass may
    // start a scheduled job of its own).
    std::function<bool()> isTheManualJob;
    int manualJobs = 0;
    job.work = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // The box's loop of the manual job: passes run meanwhile. (A job that
        // a pass starts runs inside the pass: no pass follows until it ends.)
        if (depth == 1 && isTheManualJob && isTheManualJob()) {
            ++manualJobs;
            EXPECT_TRUE(PumpPasses(*form.ActionManager, 3));
        }
        --depth;
    };
    struct Manual {
        std::function<void()> run;
        std::function<bool()> isItsJob;
    };
    const Manual manuals[] = {
        {[&] { form.AtualizaragoraClick(nullptr); }, [] { return true; }},
        {[&] { UseTheList(form, 1); }, [&] { return !job.requested.back().empty(); }},
    };
    for (const Manual &manual : manuals) {
        deepest = 0;
        const int before = job.runs;
        const int manualBefore = manualJobs;
        isTheManualJob = manual.isItsJob;
        manual.run();
        isTheManualJob = nullptr;
        EXPECT_EQ(manualJobs, manualBefore + 1) << "the manual job ran";
        EXPECT_GT(job.runs, before);
        EXPECT_EQ(deepest, 1) << "no job started inside the manual one";
    }
    // Outside them, the passes start jobs again.
    const int after = job.runs;
    ASSERT_TRUE(PumpUntil([&] { return job.runs > after; }));
}

namespace {

// Message boxes that run the main thread's events while they are open, as a
// modal box does, and note how deeply they nest.
class LoopingBoxes : public DialogProvider {
public:
    explicit LoopingBoxes(const TPacedWorker &worker) : m_worker(worker) {}
    int MessageDlg(const std::string &text, TMsgDlgType, unsigned) override {
        texts.push_back(text);
        ++depth;
        deepest = std::max(deepest, depth);
        EXPECT_TRUE(PumpPasses(m_worker, 3)) << "passes run while the box is open";
        --depth;
        return mrOk;
    }
    std::optional<std::string> OpenFileName(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogOptions &) override { return std::nullopt; }
    void Beep() override {}

    std::vector<std::string> texts;
    int depth = 0;
    int deepest = 0;

private:
    const TPacedWorker &m_worker;
};

} // namespace

TEST_F(SchedulerTest, RecoveryBoxOfAFailedManualJobStacksNoFurtherJob) {
    // Every picture of the set is missing: the manual job fails, its recovery
    // ends with the error box, and the scheduled rule is due at every pass.
    TMainForm &form = StartAgent(0, 2);
    form.Cfg.TimeLenght = 1;
    auto boxes = std::make_shared<LoopingBoxes>(*form.ActionManager);
    const auto previous = SetDialogs(boxes);
    form.AtualizaragoraClick(nullptr);
    SetDialogs(previous);
    ASSERT_FALSE(boxes->texts.empty()) << "the failure was reported";
    EXPECT_EQ(boxes->deepest, 1) << "no box was stacked inside the open one";
}

TEST_F(SchedulerTest, ErrorOfAStepMarksOfflineAndShowsNothing) {
    TMainForm &form = StartAgent(5, 2); // a connection type the check leaves alone
    ScriptedJob &job = FakeJob(form);
    form.Cfg.TimeLenght = 1;
    form.Cfg.LastAplly = 0.0;
    job.work = [] { throw std::runtime_error("not a job error"); };
    Connected = true;
    OnConnectPending = true;
    ASSERT_TRUE(PumpUntil([&] { return job.runs > 0 && !Connected; }));
    EXPECT_FALSE(OnConnectPending);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    // The worker goes on: the next pass runs the rule again.
    ASSERT_TRUE(PumpUntil([&] { return job.runs > 1; }));
    EXPECT_FALSE(form.ActionManager->Finished());
}

TEST_F(SchedulerTest, OnConnectChangesOncePerNewConnection) {
    // Real passes against a site on 127.0.0.1: while the settings refresh
    // fails nothing changes; the pass whose refresh succeeds makes the one
    // change of this connection; after a drop, the next connection makes one more.
    m_site.Serve("/users/accesscount.php", "ok");
    m_site.Serve("/download/muralto.xml", "failed", "text/plain", 500);
    m_online = true;
    TMainForm &form = StartAgent(4, 4);
    ScriptedJob &job = FakeJob(form);
    ASSERT_TRUE(PumpUntil([&] { return bool(Connected); }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 5));
    EXPECT_EQ(job.runs, 0) << "no change while the refresh fails";
    EXPECT_FALSE(Refreshed);

    m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort()), "text/xml");
    ASSERT_TRUE(PumpUntil([&] { return job.runs > 0; }));
    EXPECT_TRUE(Refreshed);
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 5));
    EXPECT_EQ(job.runs, 1) << "none while the connection stays up";

    m_online = false;
    ASSERT_TRUE(PumpUntil([&] { return !Connected; }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 2));
    EXPECT_FALSE(Refreshed);
    m_online = true;
    ASSERT_TRUE(PumpUntil([&] { return job.runs > 1; }));
    ASSERT_TRUE(PumpPasses(*form.ActionManager, 5));
    EXPECT_EQ(job.runs, 2);
}

TEST_F(SchedulerTest, PassClearsTheActivityText) {
    TMainForm &form = StartAgent(0);
    form.ConStatus->SetPanelText(1, "Aguarde...");
    ASSERT_TRUE(PumpUntil([&] { return Panel(1).empty(); }));
}

TEST_F(SchedulerTest, ManualChangesRunTheJob) {
    TMainForm &form = StartStill(0, 5);
    ScriptedJob &job = FakeJob(form);
    form.AtualizaragoraClick(nullptr);
    ASSERT_EQ(job.runs, 1);
    EXPECT_EQ(job.requested.back(), "") << "Atualizar lets the job choose";

    const auto entries = PictureEntries(form);
    ASSERT_EQ(entries.size(), 3u);
    form.MenuItemAction(entries[1]);
    ASSERT_EQ(job.runs, 2);
    EXPECT_EQ(job.requested.back(), "/fotos/b.jpg");
    EXPECT_EQ(RequestedImage, "");

    UseTheList(form, 2);
    ASSERT_EQ(job.runs, 3);
    EXPECT_EQ(job.requested.back(), "/fotos/c.jpg");
}

TEST_F(SchedulerTest, AnEntryOfAnOpenedSubmenuRunsTheJobWithItsPicture) {
    // 2,500 checked entries: submenus of a thousand, their entries made as
    // each is first opened.
    std::string set;
    for (int i = 0; i < 2500; ++i)
        set += "1|/fotos/f" + std::to_string(i) + (i == 2345 ? "&b" : "") + ".jpg\n";
    TMainForm &form = StartStill(0, 5, set);
    ScriptedJob &job = FakeJob(form);
    const auto groups = PictureEntries(form);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2]->text(), "2001 - 2500");
    const std::vector<QAction *> entries = OpenSubmenu(groups[2]);
    ASSERT_EQ(entries.size(), 500u);
    QAction *chosen = entries[345];
    EXPECT_EQ(chosen->objectName(), "MenuItem_2345");
    EXPECT_EQ(chosen->text(), "/fotos/f2345&&b.jpg") << "the caption shows the \"&\" as it is";
    chosen->trigger();
    ASSERT_EQ(job.runs, 1);
    EXPECT_EQ(job.requested.back(), "/fotos/f2345&b.jpg");
    EXPECT_EQ(RequestedImage, "");
    // The first submenu, opened later, gives its own entries.
    const std::vector<QAction *> first = OpenSubmenu(groups[0]);
    ASSERT_EQ(first.size(), 1000u);
    first[0]->trigger();
    ASSERT_EQ(job.runs, 2);
    EXPECT_EQ(job.requested.back(), "/fotos/f0.jpg");
}

TEST_F(SchedulerTest, ClosingTheListWithoutAChoiceChangesNothing) {
    TMainForm &form = StartStill(0, 5);
    ScriptedJob &job = FakeJob(form);
    form.Cfg.CurrentIMG = "/fotos/c.jpg";
    form.Cfg.CurrentImgPos = 2;
    form.UpdateDisplay();
    // The selection follows the current picture, not the first entry added.
    EXPECT_EQ(form.ui->WallpaperList->ItemIndex(), 2);
    EXPECT_EQ(form.ui->WallpaperList->Text(), "[3].../fotos/c.jpg");

    UseTheList(form, -1);
    EXPECT_EQ(job.runs, 0) << "Escape chose nothing";
    EXPECT_EQ(RequestedImage, "");

    // After a pick, Escape does not pick it again.
    UseTheList(form, 0);
    ASSERT_EQ(job.runs, 1);
    EXPECT_EQ(job.requested.back(), "/fotos/a.jpg");
    UseTheList(form, -1);
    EXPECT_EQ(job.runs, 1);

    // A theme picture selects no entry.
    form.Cfg.CurrentIMG = "www.site/scantheme.php?tmh=mar";
    form.UpdateDisplay();
    EXPECT_EQ(form.ui->WallpaperList->ItemIndex(), -1);
    UseTheList(form, -1);
    EXPECT_EQ(job.runs, 1);
}

TEST_F(SchedulerTest, ComboChoiceWhileBusyIsAppliedByTheNextJob) {
    TMainForm &form = StartStill(0, 5);
    // The real job refuses while another job runs and keeps the request.
    form.State = stJobRunning;
    UseTheList(form, 1);
    EXPECT_EQ(Panel(1), "Ocupado!");
    EXPECT_EQ(RequestedImage, "/fotos/b.jpg");
    form.State = stIdle;
    // The next job, here a scheduled one, is asked for that picture.
    ScriptedJob &job = FakeJob(form);
    form.Cfg.Action = 0;
    form.RunSchedule();
    ASSERT_EQ(job.runs, 1);
    EXPECT_EQ(job.requested.back(), "/fotos/b.jpg");
}

TEST_F(SchedulerTest, EmptyListChoosesNothing) {
    TMainForm &form = StartStill(0, 5);
    form.Images.clear();
    form.Cfg.CurrentIMG = "/fotos/old.jpg";
    EXPECT_FALSE(form.SetImageAndPos());
    EXPECT_EQ(form.Cfg.CurrentIMG, "/fotos/old.jpg");
}
