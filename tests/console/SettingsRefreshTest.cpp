/*
 * Drives the console's settings refresh against a site served over HTTP by NetworkFixture. Each
 * test serves replies, starts a console, then either pumps the event loop until panel text or
 * request counts show the outcome, or calls NetConnection->Execute directly. It then checks the
 * panels, the Refreshed flag, the console state and the program folder. The fixture's m_online
 * flag stands for the network being up, and the site records every request so their order and
 * counts can be checked. Slow replies combined with WhenReached hooks let a test act while the
 * client is mid-transfer, to check the time limit, cancel, busy refusal and closing.
 */
#include "tests/console/NetworkFixture.h"
#include "tests/support/WhenReached.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "shared/UnattendedTransfer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

using namespace platform;
using testing_support::WhenReached;

namespace {

// The texts panel 1 must show after a successful refresh and after a failed one; every outcome
// below is judged by one of these two.
const char *const kUpdated = "Configurações atualizadas com sucesso.";
const char *const kRefreshFailed = "Não foi possível atualizar arquivo de configurações!";

// Lists the entry names of the temporary folder, so a before and after listing can show that no
// file, such as a temporary copy, was added or left behind.
std::vector<std::string> FolderNames(const testing_support::TempDir &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // Directory iteration order is unspecified, so sorting makes two listings of the same folder
    // compare equal.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(NetworkFixture, HighSpeedComesOnlineAndRefreshesOncePerOnlinePeriod) {
    // The served extension list is semicolon separated; it is expected back split into four
    // entries.
    ServeSite({.extensions = "jpg;jpeg;bmp;php"});
    m_online = true;
    TConsole &c = Start(4);
    // Set after Start but before the first pass, so it is already in the configuration when the
    // counter request is built and shows up as its From header.
    c.Cfg.MailUser = "user@example.org";

    // Streaming Panel(1) makes a timeout report the text the panel actually held.
    ASSERT_TRUE(PumpUntil([&] { return Panel(1) == kUpdated; })) << Panel(1);
    EXPECT_EQ(Panel(0), "Conectado.");
    EXPECT_TRUE(c.NetConnection->Refreshed);
    EXPECT_EQ(c.State, stIdle);

    // The settings file, then the counter, then the three pictures.
    const auto seen = m_site.Requests();
    // Only the paths are compared, in order: the settings file must be fetched before the counter,
    // and the counter before the three pictures.
    std::vector<std::string> paths;
    for (const auto &r : seen)
        paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/download/muralto.xml", "/users/accesscount.php", "/imagens/banner.gif",
                                               "/imagens/minibanner.gif", "/imagens/download.gif"}));
    // at(1) throws instead of reading past the end if fewer than two requests arrived.
    const auto &counter = seen.at(1);
    // The path above drops the query; the target keeps it, so the installation id is checked here.
    EXPECT_EQ(counter.target, "/users/accesscount.php?id=" + InstallationId());
    EXPECT_EQ(counter.version, "HTTP/1.0");
    EXPECT_EQ(counter.Header("User-Agent"), ConsoleUserAgent);
    EXPECT_EQ(counter.Header("Accept"), "text/html, */*"); // the value of the reset request settings
    EXPECT_EQ(counter.Header("From"), "user@example.org");

    // The saved file must equal the served settings byte for byte, with nothing rewritten.
    EXPECT_EQ(m_folder.Read("muralto.xml"), SiteSettings(m_site.HostPort()));
    EXPECT_EQ(m_folder.Read("banner.gif"), GifBytes());
    EXPECT_EQ(m_folder.Read("minibanner.gif"), "MINI");
    EXPECT_EQ(m_folder.Read("download.gif"), "DOWN");
    // The picture globals must point at the saved files in the program folder.
    EXPECT_EQ(BannerFile, m_folder.File("banner.gif"));
    EXPECT_EQ(MiniBannerFile, m_folder.File("minibanner.gif"));
    EXPECT_EQ(DownloadPicFile, m_folder.File("download.gif"));
    EXPECT_EQ(c.NetConnection->Extensions, (std::vector<std::string>{"jpg", "jpeg", "bmp", "php"}));
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    ASSERT_NE(m_browser.last, nullptr);
    // Exactly one navigation, to the site root built from the served host and port.
    EXPECT_EQ(m_browser.last->navigations, (std::vector<std::string>{"http://" + m_site.HostPort() + "/"}));
    EXPECT_FALSE(c.ui->Banner->pixmap().isNull());
    EXPECT_EQ(c.ui->Banner->toolTip().toStdString(), "Visite o site");

    // Later passes while online only check and show the connection.
    ASSERT_TRUE(PumpPasses(*c.SpyConnection, 5));
    // Five more watcher passes leave the counter at one request: the refresh runs once per online
    // period, not once per pass.
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 1);

    // Offline: the reset; online again: a new refresh with a new counter request.
    m_online = false;
    // First wait for the panel to report the loss; the reset of Refreshed, the notebook page and
    // the theme menu is awaited separately.
    ASSERT_TRUE(PumpUntil([&] { return Panel(0) == "Desconectado."; }));
    EXPECT_TRUE(PumpUntil([&] { return !c.NetConnection->Refreshed && c.ui->Notebook->currentIndex() == 0; }));
    EXPECT_TRUE(c.ui->Temas->actions().isEmpty());
    m_online = true;
    // A second counter request proves a new refresh began once the connection returned.
    EXPECT_TRUE(PumpUntil([&] { return m_site.CountOf("/users/accesscount.php") == 2; }));
    EXPECT_TRUE(PumpUntil([&] { return Panel(1) == kUpdated; }));
    ASSERT_TRUE(PumpPasses(*c.SpyConnection, 3));
    // Three further passes keep the count at two, so the once-per-period rule holds after the
    // reset as well.
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 2);
}

TEST_F(NetworkFixture, FailingSiteIsRetriedEachPassWithTheFileLeftAlone) {
    ServeSite();
    // An HTTP 500 with an HTML body replaces the served settings file.
    m_site.Serve("/download/muralto.xml", "<html>erro</html>", "text/html", 500);
    m_online = true;
    TConsole &c = Start(4);
    const std::string before = m_folder.Read("muralto.xml");
    // At least three requests for the settings file show a retry on each pass, and no counter
    // request follows a failed settings fetch.
    ASSERT_TRUE(PumpUntil([&] { return m_site.CountOf("/download/muralto.xml") >= 3; }));
    EXPECT_EQ(Panel(1), kRefreshFailed);
    EXPECT_FALSE(c.NetConnection->Refreshed);
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 0);
    EXPECT_EQ(m_folder.Read("muralto.xml"), before);

    // The site recovers: the next pass refreshes.
    m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort()), "text/xml");
    EXPECT_TRUE(PumpUntil([&] { return Panel(1) == kUpdated; }));
    EXPECT_TRUE(c.NetConnection->Refreshed);
}

namespace {
// Removes the first occurrence of part from text. The EXPECT_NE fails the test if part is absent,
// so a case cannot quietly keep the element it means to drop; the text is then returned unchanged.
std::string Without(std::string text, const std::string &part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos)
        text.erase(at, part.size());
    return text;
}
} // namespace

TEST_F(NetworkFixture, ATrickleOfBytesEndsTheRefreshAtItsTimeLimit) {
    using namespace std::chrono;
    ServeSite();
    m_online = true;
    TConsole &c = StartDirect();
    const std::string before = m_folder.Read("muralto.xml");
    m_site.ServeSlow("/download/muralto.xml", 100000, 1, 500); // a byte every half second
    // The 1500 ms limit is set just before Execute and set back to 0 right after, before any check
    // that could end the test early.
    SetUnattendedTransferLimitForTesting(1500);
    const auto start = steady_clock::now();
    c.NetConnection->Execute();
    const auto took = steady_clock::now() - start;
    SetUnattendedTransferLimitForTesting(0);
    // Bounds on both sides: at least 1500 ms shows the transfer was not cut before the limit, and
    // under a minute shows the limit did cut it.
    EXPECT_LT(took, minutes(1)) << "the limit cut the trickle short";
    EXPECT_GE(took, milliseconds(1500)) << "the transfer ran up to its limit";
    EXPECT_EQ(Panel(1), kRefreshFailed);
    EXPECT_FALSE(c.NetConnection->Refreshed);
    EXPECT_EQ(c.State, stIdle);
    EXPECT_EQ(m_folder.Read("muralto.xml"), before);
    // The limit was for the refresh only: the client's own setting is back.
    EXPECT_EQ(c.HTTPc.TransferTimeLimit(), 0);
}

TEST_F(NetworkFixture, AReadOnlySettingsFileIsNotReplacedAndTheRefreshFails) {
    ServeSite();
    m_online = true;
    TConsole &c = StartDirect();
    m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort()) + "<!-- the user's own -->");
    ::chmod(m_folder.File("muralto.xml").c_str(), 0444);
    const std::string before = m_folder.Read("muralto.xml");
    const auto namesBefore = FolderNames(m_folder);
    c.NetConnection->Execute();
    EXPECT_EQ(Panel(1), kRefreshFailed);
    EXPECT_FALSE(c.NetConnection->Refreshed);
    EXPECT_EQ(m_folder.Read("muralto.xml"), before);
    EXPECT_EQ(FolderNames(m_folder), namesBefore);
    ::chmod(m_folder.File("muralto.xml").c_str(), 0644);
}

TEST_F(NetworkFixture, AReplyThatIsNoSettingsFileNeverReplacesIt) {
    ServeSite();
    m_online = true;
    TConsole &c = StartDirect();
    const std::string before = m_folder.Read("muralto.xml");
    // Taken once, before all the cases, so a file left over by any case shows up in every later
    // check.
    const auto namesBefore = FolderNames(m_folder);
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"an HTML page", "<html><body>Login required</body></html>"},
        {"a cut reply", "<?xml version=\"1.0\"?>\n<muralto><systargets><host>x</ho"},
        {"not XML", "HTTP proxy error"},
        {"an empty settings file", "<muralto/>"},
        {"no site host", Without(SiteSettings(m_site.HostPort()), "<host>" + m_site.HostPort() + "</host>")},
        {"no settings-file address", Without(SiteSettings(m_site.HostPort()), "<netfile>http://" + m_site.HostPort() +
                                                                                  "/download/muralto.xml</netfile>")},
    };
    // Each case is served as text/html and runs a single direct Execute.
    for (const auto &k : cases) {
        m_site.Serve("/download/muralto.xml", k.body, "text/html");
        const int asked = m_site.CountOf("/download/muralto.xml");
        c.NetConnection->Execute();
        // One more request than before proves the reply was fetched, so the failure comes from
        // checking the reply and not from skipping the download.
        EXPECT_EQ(m_site.CountOf("/download/muralto.xml"), asked + 1) << k.what;
        EXPECT_EQ(Panel(1), kRefreshFailed) << k.what;
        EXPECT_FALSE(c.NetConnection->Refreshed) << k.what;
        EXPECT_EQ(m_folder.Read("muralto.xml"), before) << k.what;
        EXPECT_EQ(FolderNames(m_folder), namesBefore) << k.what << ": a temporary file was left";
        EXPECT_EQ(c.State, stIdle);
    }
    // A reply of one byte keeps the local file and counts as a refresh.
    m_site.Serve("/download/muralto.xml", "x");
    c.NetConnection->Execute();
    EXPECT_TRUE(c.NetConnection->Refreshed);
    EXPECT_EQ(m_folder.Read("muralto.xml"), before);
    EXPECT_EQ(Panel(1), kUpdated);
}

// The picture names in the settings reply point at the settings file's own name, at "..", and at a
// file that already exists in the folder.
TEST_F(NetworkFixture, PictureNamesFromTheSiteCannotReachTheProgramsFiles) {
    // Program files written beforehand, so their survival shows that no picture overwrote them.
    m_folder.Write("wallpaper.bmp", "WALL");
    m_folder.Write("lang_pt.xml", "<applang/>");
    ServeSite();
    TConsole &c = StartDirect();
    const std::string hostile = SiteSettings(
        m_site.HostPort(), {.banner = "/x/muralto.xml", .minibanner = "/x/..", .downloadpic = "/x/wallpaper.bmp"});
    m_site.Serve("/download/muralto.xml", hostile, "text/xml");
    // Each rejected path serves EVIL, so any download that did happen would show in the folder.
    for (const char *path : {"/x/muralto.xml", "/x/..", "/x/wallpaper.bmp"})
        m_site.Serve(path, "EVIL");
    const int beepsBefore = m_dialogs->beeps;
    c.NetConnection->Execute();

    EXPECT_TRUE(c.NetConnection->Refreshed);
    EXPECT_EQ(m_folder.Read("muralto.xml"), hostile); // the settings file itself, not the banner bytes
    EXPECT_EQ(m_folder.Read("wallpaper.bmp"), "WALL");
    EXPECT_EQ(m_folder.Read("lang_pt.xml"), "<applang/>");
    // Each rejected name leaves its picture global empty.
    EXPECT_EQ(BannerFile, "");
    EXPECT_EQ(MiniBannerFile, "");
    EXPECT_EQ(DownloadPicFile, "");
    // Zero requests show the names are rejected before any download is started.
    for (const char *path : {"/x/muralto.xml", "/x/..", "/x/wallpaper.bmp"})
        EXPECT_EQ(m_site.CountOf(path), 0) << path;
    // The files the earlier, sound names wrote stay: nothing is deleted.
    EXPECT_EQ(m_folder.Read("banner.gif"), GifBytes());
    // At least one beep for each of the three rejected names.
    EXPECT_GE(m_dialogs->beeps - beepsBefore, 3);
}

TEST_F(NetworkFixture, ARenamedPictureReplacesTheOldFile) {
    ServeSite();
    TConsole &c = StartDirect();
    c.NetConnection->Execute();
    // The first refresh must have written minibanner.gif, or the later check that it is gone would
    // prove nothing.
    ASSERT_TRUE(std::filesystem::exists(m_folder.File("minibanner.gif")));

    m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort(), {.minibanner = "/imagens/mini2.gif"}),
                 "text/xml");
    m_site.Serve("/imagens/mini2.gif", "MINI2");
    c.NetConnection->Execute();
    EXPECT_EQ(m_folder.Read("mini2.gif"), "MINI2");
    // The renamed picture removes the file saved under its previous name.
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("minibanner.gif")));
    EXPECT_EQ(m_folder.Read("download.gif"), "DOWN"); // unchanged name: overwritten in place
}

TEST_F(NetworkFixture, LocalSettingsAtStartUp) {
    struct Case {
        const char *what;
        std::function<void(testing_support::TempDir &)> prepare;
        bool reported;
    } cases[] = {
        {"sound file", [](testing_support::TempDir &) {}, false},
        {"missing file", [](testing_support::TempDir &d) { std::filesystem::remove(d.File("muralto.xml")); }, true},
        {"another root", [](testing_support::TempDir &d) { d.Write("muralto.xml", "<html/>"); }, true},
        {"missing banner", [](testing_support::TempDir &d) { std::filesystem::remove(d.File("banner.gif")); }, true},
    };
    for (const auto &k : cases) {
        // Each case rebuilds the program folder and damages it in its own way; the TConsole
        // constructor then loads the local settings from it.
        testing_support::PrepareProgramFolder(m_folder.Folder());
        k.prepare(m_folder);
        // Cleared so each case counts only its own message boxes.
        m_dialogs->boxes.clear();
        if (k.reported)
            m_dialogs->Answer(mrOk);
        m_console = std::make_unique<TConsole>();
        // ASSERT, because boxes[0] is read just below.
        ASSERT_EQ(m_dialogs->boxes.size(), k.reported ? 1u : 0u) << k.what;
        if (k.reported) {
            EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
            // The box text is the local-settings-failed message formatted with "\r" as its one
            // argument.
            EXPECT_EQ(m_dialogs->boxes[0].text, Format(m_console->Msg(msgLocalSettingsFailed), {"\r"}));
        } else {
            EXPECT_EQ(BannerFile, m_folder.File("banner.gif"));
            EXPECT_EQ(m_console->NetConnection->Extensions, (std::vector<std::string>{"jpg", "jpeg", "bmp", "php"}));
        }
        // Loading the local file never counts as a refresh, whether it succeeds or fails.
        EXPECT_FALSE(m_console->NetConnection->Refreshed) << k.what;
        // The console is destroyed before the next case rebuilds the folder.
        m_console.reset();
    }
}

TEST_F(NetworkFixture, CancelDuringASlowTransferFailsTheRefresh) {
    ServeSite();
    m_site.ServeSlow("/download/muralto.xml", 200000, 1000, 3000); // ten minutes
    TConsole &c = StartDirect();
    const std::string before = m_folder.Read("muralto.xml");

    bool refused = false;
    // During the transfer: a second refresh (settings dialog) is refused, a
    // second use of the client too; then the progress window's cancel.
    WhenReached duringTheTransfer(
        &c, [&] { return m_site.CountOf("/download/muralto.xml") > 0 && c.HTTPc.Busy(); },
        [&] {
            // A nested Execute during the transfer must be refused and show "Ocupado!".
            c.NetConnection->Execute();
            refused = Panel(1) == "Ocupado!";
            // A second Get on the busy client throws EIdClientBusy instead of starting another
            // transfer.
            EXPECT_THROW(c.HTTPc.Get(m_site.Url("/users/accesscount.php")), EIdClientBusy);
            // Disconnect ends the outer transfer, which lets the outer Execute return with a
            // failure.
            c.HTTPc.Disconnect();
        });
    const auto start = std::chrono::steady_clock::now();
    c.NetConnection->Execute();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1)) << "the cancel cut the transfer short";
    ASSERT_TRUE(duringTheTransfer.Reached()) << "the cancel came before the transfer was under way";
    EXPECT_TRUE(refused);
    EXPECT_EQ(Panel(1), kRefreshFailed);
    EXPECT_FALSE(c.NetConnection->Refreshed);
    EXPECT_EQ(c.State, stIdle);
    EXPECT_EQ(m_folder.Read("muralto.xml"), before);
    // The counter is never asked for after a refresh that failed.
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 0);
}

TEST_F(NetworkFixture, RefreshRefusesWhileBusy) {
    ServeSite();
    TConsole &c = StartDirect();
    // Two cases: a running job with Busy false, and an idle state with Busy true; either one on
    // its own must cause a refusal.
    for (auto [state, busy] : {std::pair{stJobRunning, false}, std::pair{stIdle, true}}) {
        c.State = state;
        c.Busy = busy;
        c.NetConnection->Execute();
        EXPECT_EQ(Panel(1), "Ocupado!");
        // The refusal leaves the state as it was set.
        EXPECT_EQ(c.State, state);
    }
    // A refused refresh sends no request at all.
    EXPECT_TRUE(m_site.Requests().empty());
}

TEST_F(NetworkFixture, WatcherStopsForGoodAfterTheExceptionHandler) {
    ServeSite();
    TConsole &c = Start(0);
    ASSERT_TRUE(PumpUntil([&] { return Panel(0) == "Desconectado."; }));
    // Passed straight to the application's exception handler, after which the watcher must finish.
    c.AppEventsException(nullptr, EConvertError("falhou", 0)); // a silent error
    // Waits up to 2000 for the watcher to report it has finished.
    ASSERT_TRUE(PumpUntil([&] { return c.SpyConnection->Finished(); }, 2000));
    // Online now, but nobody looks any more.
    c.Cfg.ConType = 4;
    m_online = true;
    PumpFor(300);
    // After 300 of pumping, the panel still reports the loss and the site saw nothing, so the
    // watcher really stopped.
    EXPECT_EQ(Panel(0), "Desconectado.");
    EXPECT_TRUE(m_site.Requests().empty());
}

TEST_F(NetworkFixture, ConsoleEndsPromptlyAlsoDuringATransfer) {
    using namespace std::chrono;
    ServeSite();
    m_site.ServeSlow("/download/muralto.xml", 2000000, 1000, 300); // ten minutes
    TPacedWorker::SetPauseMsForTesting(0);                         // the watcher's own 5 s
    m_online = true;
    TConsole &c = Start(4);
    c.Cfg.FileInUse = m_folder.File("a.mrl"); // no exit question
    // The first pass finds the watcher's address not polled yet; the second,
    // 5 s later, would refresh: check and refresh by hand instead.
    ASSERT_TRUE(PumpUntil([&] { return Panel(0) == "Desconectado."; }));
    // Calls CheckConnection by hand until the Connected global is set, so the refresh below runs
    // without waiting for a watcher pass.
    ASSERT_TRUE(PumpUntil([&] {
        c.CheckConnection();
        return bool(Connected);
    }));
    // The close once the site has the request and the transfer runs.
    steady_clock::time_point closed;
    WhenReached duringTheTransfer(
        &c, [&] { return m_site.CountOf("/download/muralto.xml") > 0 && c.HTTPc.Busy(); },
        [&] {
            closed = steady_clock::now();
            // Closing from inside the transfer; the timestamp taken just above is where the
            // promptness is measured from.
            c.SairClick(nullptr);
        });
    c.NetConnection->Execute(); // ends when the close cuts the transfer
    const auto transferEnded = steady_clock::now();
    ASSERT_TRUE(duringTheTransfer.Reached()) << "the close came before the transfer was under way";
    // The close must have terminated the application.
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(Panel(1), kRefreshFailed);
    // Destroying the console is timed too, and the failure message reports when the transfer ended
    // and when the window was gone.
    m_console.reset();
    const auto gone = steady_clock::now();
    EXPECT_LT(gone - closed, minutes(1)) << "the close cut the transfer short: it ended after "
                                         << duration_cast<milliseconds>(transferEnded - closed).count()
                                         << " ms, window gone after "
                                         << duration_cast<milliseconds>(gone - closed).count() << " ms";
}

TEST_F(NetworkFixture, ClosingTheConsoleEndsTheWatchersPause) {
    // A pause of ten minutes: a console gone within a minute did not wait for it.
    TPacedWorker::SetPauseMsForTesting(600000);
    TConsole &c = Start(0);
    ASSERT_TRUE(PumpUntil([&] { return Panel(0) == "Desconectado."; }));
    // Waits until the watcher is inside its pause, so the reset below lands during the ten-minute
    // wait.
    ASSERT_TRUE(PumpUntil([&] { return c.SpyConnection->Pausing(); }));
    const auto start = std::chrono::steady_clock::now();
    m_console.reset();
    // Destruction returning within a minute shows the close ended the pause instead of waiting it
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
}
