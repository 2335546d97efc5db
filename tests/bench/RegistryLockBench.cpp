// How long a save of the console's values keeps the window waiting while
// another program holds the registry store's lock (run by hand, never by
// ctest):
//
//   registry_lock_bench <registry_writer> [wal|rollback|console] [runs]
//
// For each kind of store (both, and the console, when none is named) it
// points XDG_CONFIG_HOME
// at a new temporary folder, makes a store there (WAL, or turned to a
// rollback journal by the sqlite3 tool), and has the registry writer hold its
// lock (WAL: a writer, as BEGIN EXCLUSIVE does; rollback: a reader's
// transaction). Then it times, side by side, the console's save (24 values
// and the desktop's Wallpaper value, as one action) with the wait every save
// took before (the start-up read's wait) and with the save's own wait now;
// the median and the longest of the runs. Once the lock goes it writes what
// was kept, the older save's values first, and checks that the newer ones
// are in the store. The goal: the whole Apply (the job's own work, about
// 110 ms, and this save) within 250 ms; the save alone within 100 ms.
//
// "console" does the same with the real console window (on the X display;
// the desktop is bare X) and a WAL store locked by a writer: its Settings OK
// save and an Apply of a 1920 x 1080 JPEG from the files frame, each clicked
// from the event loop, timed whole and by the longest wait of the window's
// events (a timer ticking every 5 ms). "Before" runs each inside an action
// with the start-up read's wait, which counts over the save's own as the
// outermost one, as every save waited before. Goal: 250 ms.

#include "console/Main.h"

#include "ui_Main.h"

#include "console/FileSet.h"
#include "platform/AppPath.h"
#include "platform/Dialogs.h"
#include "platform/gui/Application.h"
#include "platform/registry/RegistryStore.h"
#include "shared/WinRegistry.h"
#include "tests/bench/GapMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;

namespace {

constexpr double kSaveGoalMs = 100;
constexpr double kActionGoalMs = 250;

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> Lines(int count, int round) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("bench_" + std::to_string(i) + "|" + std::to_string(round * 100 + i) + "|Integer");
    return lines;
}

// One save as the console makes it: its values, then the desktop's value
// under its own key, in one action with the given wait.
double Save(TWinRegistry &reg, int waitMs) {
    const auto start = std::chrono::steady_clock::now();
    TRegistryAction save(waitMs);
    for (const std::string &line : reg.RegistryLines())
        reg.WriteValue(line);
    reg.SetPath("Control Panel\\Desktop\\");
    reg.WriteValue("Wallpaper|/home/u/.local/share/muralto/wallpaper.bmp|String");
    reg.SetPath("Software\\Muralto\\");
    return MsSince(start);
}

struct Figures {
    double median = 0;
    double longest = 0;
};

Figures Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

bool Run(const char *writer, const std::string &mode, int runs) {
    char folder[] = "/tmp/muralto-bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    setenv("XDG_CONFIG_HOME", folder, 1);
    {
        TWinRegistry seed(HKEY_CURRENT_USER, "Software\\Muralto\\", Lines(24, 0));
        seed.WriteAll();
    }
    if (mode == "rollback") {
        QProcess tool;
        tool.start("sqlite3", {QString::fromStdString(RegistryStoreFile()), "PRAGMA journal_mode=DELETE"});
        tool.waitForFinished(30000);
    }

    QProcess lock;
    lock.start(QString::fromUtf8(writer), {"lock", mode == "rollback" ? "read" : "write", "0"});
    if (!lock.waitForReadyRead(30000) || !lock.readLine().startsWith("locked")) {
        std::fprintf(stderr, "%s: the lock was not taken\n", mode.c_str());
        return false;
    }

    // The older save first, then the newer one, each with a component of its
    // own (a console and, say, a second start of it), so that the newer one
    // does not start with values already kept.
    TWinRegistry before(HKEY_CURRENT_USER, "Software\\Muralto\\", Lines(24, 1));
    TWinRegistry after(HKEY_CURRENT_USER, "Software\\Muralto\\", Lines(24, 2));
    std::vector<double> beforeMs, afterMs;
    const int waits = RegistryLockWaits();
    for (int run = 0; run < runs; ++run) {
        beforeMs.push_back(Save(before, TRegistryAction::ReadWaitMs));
        afterMs.push_back(Save(after, TRegistryAction::SaveWaitMs));
    }
    const int waited = RegistryLockWaits() - waits;
    const bool kept = before.HasPendingWrites() && after.HasPendingWrites();

    lock.closeWriteChannel();
    lock.waitForFinished(30000);
    const auto start = std::chrono::steady_clock::now();
    const bool landed = before.WritePendingValues() && after.WritePendingValues();
    const double landedMs = MsSince(start);
    bool newest = true;
    for (int i = 0; i < 24; ++i)
        newest = newest && after.ReadValue("bench_" + std::to_string(i) + "||Integer").AsInteger() == 200 + i;

    const Figures b = Of(beforeMs), a = Of(afterMs);
    std::printf("%-8s  save before: median %4.0f ms, longest %4.0f ms   after: median %4.0f ms, longest %4.0f ms"
                "  (goal %.0f ms: %s)\n",
                mode.c_str(), b.median, b.longest, a.median, a.longest, kSaveGoalMs,
                a.longest <= kSaveGoalMs ? "met" : "MISSED");
    std::printf("%-8s  waits=%d (one a save) kept=%s landed=%s in %.0f ms, newest values stored=%s\n", mode.c_str(),
                waited, kept ? "yes" : "no", landed ? "yes" : "no", landedMs, newest ? "yes" : "no");
    return a.longest <= kSaveGoalMs && landed && newest && waited == 2 * runs;
}

// Boxes are counted and answered with their first button.
class BenchDialogs : public DialogProvider {
public:
    int boxes = 0;
    int MessageDlg(const std::string &text, TMsgDlgType, unsigned buttons) override {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return buttons & mbYes ? mrYes : mrOk;
    }
    std::optional<std::string> OpenFileName(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogOptions &) override { return std::nullopt; }
    void Beep() override {}
};

void RunEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Clicks work from the event loop and returns how long it took until over()
// (the job it started has ended) and the longest wait of the events
// meanwhile; beforeWait > 0 runs it all inside an action with that wait.
std::pair<double, double> Clicked(const std::function<void()> &work, const std::function<bool()> &over,
                                  int beforeWait) {
    std::optional<TRegistryAction> outer;
    if (beforeWait > 0)
        outer.emplace(beforeWait);
    GapMeter gaps;
    gaps.Start();
    const auto start = std::chrono::steady_clock::now();
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        work();
        clicked = true;
    });
    while (!clicked || !over())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double whole = MsSince(start);
    return {whole, static_cast<double>(gaps.Longest())};
}

bool RunConsole(const char *writer, int runs) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/muralto-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    const fs::path root = pattern;
    fs::create_directories(root / "program");
    fs::create_directories(root / "pictures");
    for (const char *name : {"muralto.xml", "banner.gif"})
        fs::copy_file(fs::path(MURALTO_BENCH_FIXTURES) / "program" / name, root / "program" / name);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    SetProgramFolderForTesting((root / "program").string() + "/");
    {
        QImage picture(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 1920, 1080);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        picture.save(QString::fromStdString((root / "pictures" / "sea.jpg").string()), "JPEG", 90);
    }
    {
        TWinRegistry seed(HKEY_CURRENT_USER, "Software\\Muralto\\",
                          {"cfg_FileInUse|/home/u/a.mrl|String", "cfg_Action|1|Integer"});
        seed.WriteAll();
    }
    auto dialogs = std::make_shared<BenchDialogs>();
    SetDialogs(dialogs);
    auto console = std::make_unique<TConsole>();
    console->show();
    RunEventsFor(500);
    TFileListBox *files = console->ui->FileSet->FileList;
    files->SetDirectory((root / "pictures").string());
    files->SetItemIndex(0);
    // The job records the selected entry of the image set.
    console->ui->CheckList->SetItemIndex(console->ui->CheckList->Add((root / "pictures" / "sea.jpg").string()));

    QProcess lock;
    lock.start(QString::fromUtf8(writer), {"lock", "write", "0"});
    if (!lock.waitForReadyRead(30000) || !lock.readLine().startsWith("locked")) {
        std::fprintf(stderr, "console: the lock was not taken\n");
        return false;
    }
    struct Action {
        const char *name;
        std::function<void()> work;
    };
    int change = 0;
    const Action actions[] = {
        {"Settings OK",
         [&] {
             console->Cfg.Action = 2 + ++change % 2;
             console->UpdateWinRegistry();
         }},
        {"Apply", [&] { console->ApllyClick(console->ui->Preview); }},
    };
    const auto over = [&] { return console->State == stIdle && !console->WallPaperJob; };
    bool ok = true;
    for (const Action &action : actions) {
        std::vector<double> wholeBefore, gapBefore, wholeAfter, gapAfter;
        for (int run = 0; run < runs; ++run) {
            auto [w, g] = Clicked(action.work, over, TRegistryAction::ReadWaitMs);
            wholeBefore.push_back(w);
            gapBefore.push_back(g);
            std::tie(w, g) = Clicked(action.work, over, 0);
            wholeAfter.push_back(w);
            gapAfter.push_back(g);
        }
        const Figures wb = Of(wholeBefore), gb = Of(gapBefore), wa = Of(wholeAfter), ga = Of(gapAfter);
        const bool met = wa.longest <= kActionGoalMs;
        std::printf("console   %-11s before: whole %4.0f ms (longest %4.0f), events waited %4.0f ms   after: whole"
                    " %4.0f ms (longest %4.0f), events waited %4.0f ms  (goal %.0f ms: %s)\n",
                    action.name, wb.median, wb.longest, gb.longest, wa.median, wa.longest, ga.longest, kActionGoalMs,
                    met ? "met" : "MISSED");
        ok = ok && met;
    }
    const bool kept = console->WinRegistry.HasPendingWrites();
    lock.closeWriteChannel();
    lock.waitForFinished(30000);
    const bool landed = console->WinRegistry.WritePendingValues();
    TWinRegistry reader(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    const bool newest = reader.ReadValue("cfg_Action||Integer").AsInteger() == console->Cfg.Action &&
                        reader.ReadValue("cfg_CurrentIMG||String").AsString() == console->Cfg.CurrentIMG;
    std::printf("console   kept=%s landed=%s, newest values stored=%s, boxes=%d\n", kept ? "yes" : "no",
                landed ? "yes" : "no", newest ? "yes" : "no", dialogs->boxes);
    console.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    return ok && landed && newest && dialogs->boxes == 0;
}

} // namespace

int main(int argc, char **argv) {
    setenv("MURALTO_DESKTOP", "x11", 1);
    TApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: registry_lock_bench <registry_writer> [wal|rollback|console] [runs]\n");
        return 2;
    }
    std::vector<std::string> modes = {"wal", "rollback", "console"};
    if (argc >= 3)
        modes = {argv[2]};
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
    bool ok = true;
    for (const std::string &mode : modes)
        ok = (mode == "console" ? RunConsole(argv[1], runs) : Run(argv[1], mode, runs)) && ok;
    return ok ? 0 : 1;
}
