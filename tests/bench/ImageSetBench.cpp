// Large image sets in both programs, for the benchmark script beside it
// (image-set-bench). Each mode makes a program folder and a registry store of
// its own, writes an image set of N entries of ordinary paths (or one set with
// a long line), and measures what the user meets:
//
//   image_set_bench console-open N [LINE]   the console's Open of the set, with
//       the window shown: a timer of the main thread ticks every 5 ms, and the
//       longest gap between two ticks from the click until the list has been
//       painted is the longest freeze. LINE > 0 makes the set one line of
//       LINE bytes instead.
//   image_set_bench console-start N [LINE]  the console's start-up with that set
//       in use: the time until its window has been shown with the list's
//       page, and the longest freeze in the second after that.
//   image_set_bench console-keys N          the console's list of the set in
//       use at start-up, as the user goes through it: each change (Space or
//       a click on the check box of the current entry, Delete) followed by
//       Page Down, Page Up or End, typed into the window. gap_ms is the
//       longest any of these held the window; items is the entries left
//       when End went to the last one, else -1.
//   image_set_bench agent-start N [LINE]    the agent's start-up with a set of
//       N short entries, all checked: the time until its window has been
//       shown, the memory it took, and the time its picture list then took
//       to open (list_ms).
//   image_set_bench missing-files N         N reads of a missing picture file
//       on the main thread, as the agent's recovery makes one per missing
//       entry: the time they take.
//
// Each prints "key=value" pairs: seconds, gap_ms (longest freeze), items,
// rss_mb (resident memory added), boxes (message boxes shown).

// The console's and the agent's windows cannot share a program: the file is
// built twice, once for each (MURALTO_BENCH_AGENT set for the agent).
#ifdef MURALTO_BENCH_AGENT
#include "agent/MainService.h"

#include "ui_MainService.h"
#else
#include "console/Main.h"

#include "ui_Main.h"
#endif

#include "platform/AppPath.h"
#include "platform/Dialogs.h"
#include "platform/gui/Application.h"
#include "platform/gui/CheckListBox.h"
#include "platform/registry/Registry.h"
#include "shared/WallpaperApply.h"
#include "tests/bench/GapMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Boxes answer with their first button; the open dialog gives the set.
class BenchDialogs : public platform::DialogProvider {
public:
    std::string openName;
    int boxes = 0;
    int MessageDlg(const std::string &, platform::TMsgDlgType, unsigned buttons) override {
        ++boxes;
        for (unsigned bit = 1; bit <= buttons; bit <<= 1) {
            switch (buttons & bit) {
            case platform::mbYes: return platform::mrYes;
            case platform::mbNo: return platform::mrNo;
            case platform::mbOK: return platform::mrOk;
            case platform::mbCancel: return platform::mrCancel;
            default: break;
            }
        }
        return platform::mrNone;
    }
    std::optional<std::string> OpenFileName(const platform::FileDialogOptions &) override { return openName; }
    std::optional<std::string> SaveFileName(const platform::FileDialogOptions &) override { return std::nullopt; }
    void Beep() override {}
};

long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// A folder of the program's own with the files it reads at start-up, and a
// registry store of its own.
struct Folder {
    fs::path root;
    Folder() {
        char pattern[] = "/tmp/image-set-bench-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "program");
        fs::create_directories(root / "config");
        for (const char *name : {"muralto.xml", "banner.gif"})
            fs::copy_file(fs::path(MURALTO_BENCH_FIXTURES) / "program" / name, root / "program" / name);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        platform::SetProgramFolderForTesting((root / "program").string() + "/");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string File(const char *name) const { return (root / name).string(); }
};

// N entries of ordinary paths (about 50 bytes a line), every other one
// checked; with all, N short entries all checked (so that the agent's old
// limit of 4 MB takes 199,000 of them); or, with line > 0, one checked entry
// of that many bytes.
std::string WriteSet(const std::string &path, int n, long line, bool all) {
    std::ofstream out(path, std::ios::binary);
    if (line > 0) {
        out << "1|/home/u/" << std::string(static_cast<std::size_t>(line), 'a') << ".jpg\r\n";
        return path;
    }
    for (int i = 0; i < n; ++i) {
        if (all)
            out << "1|/img/" << i << ".jpg\r\n";
        else
            out << (i % 2 == 0 ? "1|" : "0|") << "/home/usuario/Imagens/Viagens/foto " << (i * 7919L % n) << ".jpg\r\n";
    }
    return path;
}

// A key typed into the window as the user types it: it reaches the window's
// focus widget. Returns how long the window took to handle it and to paint.
[[maybe_unused]] qint64 TypeKey(QWidget &window, int key) {
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    QCoreApplication::processEvents();
    window.repaint();
    return clock.elapsed();
}

// A click of the mouse on the check box of the list's current entry, as the
// user ticks or unticks it. Returns how long the window took to handle it
// and to paint.
[[maybe_unused]] qint64 ClickCheckBox(QWidget &window, QListWidget &list) {
    QElapsedTimer clock;
    clock.start();
    const QRect row = list.visualItemRect(list.currentItem());
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = row;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    const QPoint at = box.isValid() ? box.center() : QPoint(row.left() + 8, row.center().y());
    QWidget *viewport = list.viewport();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    QCoreApplication::processEvents();
    window.repaint();
    return clock.elapsed();
}

[[maybe_unused]] void RunEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void StoreValues(const std::string &set, bool agent) {
    platform::TRegistry registry;
    registry.OpenKey("Software\\Muralto", true);
    registry.WriteString("cfg_FileInUse", set);
    registry.WriteBool("cfg_Activate", true);
    registry.WriteString("cfg_theme", "Natureza");
    // No connection and no schedule rule: nothing runs beside the start.
    registry.WriteInteger("cfg_ConType", 0);
    registry.WriteInteger("cfg_Action", agent ? 5 : 4);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    const long line = argc > 3 ? std::atol(argv[3]) : 0;
    setenv("MURALTO_DESKTOP", "none", 1);
    platform::TApplication app(argc, argv);
    auto dialogs = std::make_shared<BenchDialogs>();
    platform::SetDialogs(dialogs);
    Folder folder;
    const std::string set = WriteSet(folder.File("set.mrl"), n, line, mode == "agent-start");
    GapMeter gaps;
    const long rssBefore = RssKb();
    double seconds = 0;
    qint64 gap = 0;
    int items = 0;
    if (false) {
#ifndef MURALTO_BENCH_AGENT
    } else if (mode == "console-open") {
        auto console = std::make_unique<TConsole>();
        console->show();
        RunEventsFor(500);
        dialogs->openName = set;
        gaps.Start();
        const auto start = std::chrono::steady_clock::now();
        bool done = false;
        // Clicked from the loop, as the menu's Open is.
        QTimer::singleShot(0, [&] {
            console->AbrirClick(console.get());
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The list lays out and paints what it got.
        console->repaint();
        QCoreApplication::processEvents();
        seconds = Seconds(start);
        RunEventsFor(300);
        gap = gaps.Longest();
        items = console->ui->CheckList->Count();
        console.reset();
    } else if (mode == "console-keys") {
        // The set in use at start-up, its list's page shown as the user's
        // first click on the files shows it.
        StoreValues(set, false);
        auto console = std::make_unique<TConsole>();
        console->show();
        console->activateWindow();
        console->ui->Notebook->setCurrentIndex(0);
        platform::TCheckListBox &list = *console->ui->CheckList;
        list.setFocus();
        list.SetItemIndex(0);
        RunEventsFor(1000);
        gaps.Start();
        const auto start = std::chrono::steady_clock::now();
        // Each change (a check mark by Space or by a click on its box, an
        // entry deleted) followed by a key that moves by pages or to the end.
        const int click = 0;
        const int keys[] = {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Delete, Qt::Key_PageDown,
                            Qt::Key_Space, Qt::Key_PageUp,   click,          Qt::Key_End};
        for (const int key : keys)
            gap = std::max(gap, key == click ? ClickCheckBox(*console, list) : TypeKey(*console, key));
        seconds = Seconds(start);
        gap = std::max(gap, gaps.Longest());
        // End went to the last entry.
        items = list.currentRow() == list.Count() - 1 ? list.Count() : -1;
        console.reset();
    } else if (mode == "console-start") {
        StoreValues(set, false);
        gaps.Start();
        const auto start = std::chrono::steady_clock::now();
        auto console = std::make_unique<TConsole>();
        console->show();
        // The list's page, as the user's first click on the files shows it.
        console->ui->Notebook->setCurrentIndex(0);
        console->repaint();
        QCoreApplication::processEvents();
        seconds = Seconds(start);
        // The longest freeze from then on, while the list settles.
        gaps.Start();
        RunEventsFor(1000);
        gap = gaps.Longest();
        items = console->ui->CheckList->Count();
        console.reset();
#else
    } else if (mode == "agent-start") {
        StoreValues(set, true);
        gaps.Start();
        const auto start = std::chrono::steady_clock::now();
        auto agent = std::make_unique<TMainForm>();
        agent->show();
        agent->repaint();
        QCoreApplication::processEvents();
        seconds = Seconds(start);
        gap = gaps.Longest();
        items = agent->ui->WallpaperList->Count();
        const long rss = RssKb() - rssBefore;
        // The picture list opened for the first time, as F4 opens it.
        QElapsedTimer opening;
        opening.start();
        agent->ui->WallpaperList->showPopup();
        QCoreApplication::processEvents();
        const qint64 list = opening.elapsed();
        agent->ui->WallpaperList->hidePopup();
        std::printf("seconds=%.3f gap_ms=%lld items=%d rss_mb=%ld boxes=%d list_ms=%lld\n", seconds,
                    static_cast<long long>(gap), items, rss / 1024, dialogs->boxes, static_cast<long long>(list));
        std::fflush(stdout);
        // The window and its menu go with the process.
        std::_Exit(0);
#endif
    } else if (mode == "missing-files") {
        platform::TBitmap work;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            try {
                DecodePictureFile(TPictureKind::pkJPEG, folder.File("missing.jpg"), work);
            } catch (const std::exception &) {
                ++items;
            }
        }
        seconds = Seconds(start);
    } else {
        return 2;
    }
    std::printf("seconds=%.3f gap_ms=%lld items=%d rss_mb=%ld boxes=%d\n", seconds, static_cast<long long>(gap), items,
                (RssKb() - rssBefore) / 1024, dialogs->boxes);
    return 0;
}
