#pragma once
// The agent's wallpaper job on a site on 127.0.0.1, with a main window stand-in
// (JobHost) that keeps the configuration record, the picture list and the
// HTTP client, and records the registry writes, displays, status texts and end
// requests; the desktop hand-over goes to an X server of the test's own.

#include "agent/AgentMessages.h"
#include "agent/AppRecovery.h"
#include "agent/PictureChoice.h"
#include "agent/WallPaper.h"

#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include "platform/LastError.h"
#include "platform/desktop/DesktopWallpaper.h"
#include "platform/net/IdHTTP.h"
#include "platform/picture/Bitmap.h"
#include "shared/LocalEntrySearch.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>

// Message lines with the placeholders of the agent's table.
inline std::vector<std::string> JobTestMessageLines() {
    // One line for each entry of the agent's own table, so every index the job can look up exists;
    // the filler text "line N" shows which index was used.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < AgentMessageLines().size(); ++i)
        lines.push_back("line " + std::to_string(i));
    lines[msgHttp404] = "[Documento não localizado.]";
    lines[msgHttp503] = "[Serviço indisponível.]";
    // The error line has a number slot and two text slots. RecoveryChainTest expects a 404 to fill
    // it as "Erro Nº 404| [Documento não localizado.] |\r Informe-nos.", so the last slot receives
    // a carriage return.
    lines[msgError] = "Erro Nº %d| %s |%s Informe-nos.";
    lines[msgNoLocalPicture] = "Sem imagem local.%sDefina imagens.%sEncerrar agora?";
    lines[msgFinished] = "%s concluido.";
    lines[msgBusy] = "Ocupado!";
    lines[msgDownload] = "Download";
    return lines;
}

// Implements TWallPaperHost by handing out its own public fields, often by reference. A test sets
// cfg, images or ending directly and reads back what the job changed, and calls the main window
// would act on are only counted or recorded.
class JobHost : public TWallPaperHost {
public:
    TConfig cfg;
    std::vector<std::string> images;
    platform::TIdHTTP http;
    TMessageTable messages{JobTestMessageLines()};
    std::uint8_t state = stIdle;
    // Returned by reference, so the job writes through them; themeTried is the flag that
    // TPictureChoice::Choose sets when it picks the theme service.
    std::string requested;
    bool themeTried = false;
    std::vector<std::string> extensions{"jpg", "jpeg", "bmp", "php"};
    std::string host;
    std::vector<std::string> activity;
    int displays = 0;
    // Each UpdateWinRegistry call stores a full copy of cfg as it was at that moment, so a test
    // can check a written value such as LastAplly even after cfg changes again.
    std::vector<TConfig> registryWrites;
    bool starting = false;
    bool ending = false;
    int endRequests = 0;
    // Counted each time the busy cursor is switched on; the tests read it as the number of job
    // runs in a chain and reset it between passes.
    int runs = 0;
    // A chain that runs more jobs than this has no bound: the run fails.
    int maxRuns = 12;

    TConfig &Cfg() override { return cfg; }
    const std::vector<std::string> &Images() const override { return images; }
    platform::TIdHTTP &HTTPc() override { return http; }
    const TMessageTable &Messages() const override { return messages; }
    std::uint8_t State() const override { return state; }
    void SetState(std::uint8_t s) override { state = s; }
    std::string &RequestedImage() override { return requested; }
    bool &ThemeUrlTried() override { return themeTried; }
    std::vector<std::string> Extensions() override { return extensions; }
    std::string SiteHost() override { return host; }
    void SetActivity(const std::string &text) override { activity.push_back(text); }
    void SetBusyCursor(bool busy) override {
        // Throwing here turns an endless chain of jobs into an exception, which RunJob's
        // ASSERT_NO_THROW reports. With the default 12, the thirteenth run throws.
        if (busy && ++runs > maxRuns)
            throw std::runtime_error("the chain of jobs does not end");
    }
    void UpdateDisplay() override { ++displays; }
    void UpdateWinRegistry() override { registryWrites.push_back(cfg); }
    bool Starting() const override { return starting; }
    bool Ending() const override { return ending; }
    // Also sets ending, so later Ending() checks in the same chain see the request; endRequests
    // counts how often the end was asked for.
    void RequestEnd() override {
        ending = true;
        ++endRequests;
    }

    // Uses the real TPictureChoice over this host's list and cfg, together with the global
    // Connected and the site host. Only the Nothing result counts as no choice, so both a list
    // entry and the theme service report success.
    bool SetImageAndPos() override {
        return TPictureChoice(images, cfg).Choose(Connected, host, themeTried) != TPictureChoice::Nothing;
    }
};

// A server that accepts each connection and closes it without a reply.
class ClosingServer {
public:
    // Binds to port 0 on the loopback address so the system picks a free port, then reads that
    // port back with getsockname. The port is known before the constructor returns.
    ClosingServer() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(m_socket, 8) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        m_port = ntohs(address.sin_port);
        // Polls with a 50 ms timeout so the thread notices m_stop within about that time. Each
        // accepted client gets one read of up to 1024 bytes and is then closed without a reply.
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_socket, POLLIN, 0};
                if (poll(&p, 1, 50) > 0) {
                    const int client = accept(m_socket, nullptr, nullptr);
                    if (client >= 0) {
                        char buffer[1024];
                        (void)!recv(client, buffer, sizeof buffer, 0);
                        close(client);
                    }
                }
            }
        });
    }
    // Sets the flag and joins the thread before closing the listening socket, so the thread never
    // polls a closed descriptor.
    ~ClosingServer() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
inline int RefusedPort() {
    // Binding to port 0 takes a free loopback port. The socket is closed without ever listening,
    // so the number returned names a port that was free when it was bound.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// The desktop on an X server of the test's own, 64 x 48 pixels, and the
// pictures of blocks of solid colour the tests show on it.
class TestDesktop {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    bool Running() const { return m_x.Running(); }
    // The root window at (x, y), as r, g, b.
    std::array<std::uint8_t, 3> Root(int x, int y) {
        // When the pixel can't be read, the current test is marked failed but goes on, and the
        // call returns the zero-initialised colour.
        std::array<std::uint8_t, 3> rgb{};
        EXPECT_TRUE(m_x.RootPixel(x, y, rgb.data()));
        return rgb;
    }
    static std::array<std::uint8_t, 3> Block(int column, int row) {
        std::array<std::uint8_t, 3> rgb{};
        testing_support::BlockColour(column, row, rgb.data());
        return rgb;
    }
    // A bitmap file of 2 x 2 blocks of the screen's size.
    static std::string BlocksBmp() {
        // The picture is written to a temporary folder and read back as bytes, so the same content
        // can be served by the site and written into the test folder.
        testing_support::TempDir dir;
        testing_support::SolidBlocks(kWidth, kHeight, 2, 2).SaveToFile(dir.File("b.bmp"));
        return testing_support::ReadFileBytes(dir.File("b.bmp"));
    }
    // Shows one colour (block 0, 0) through "wallpaper.bmp".
    void ShowOneColour(const std::string &wallpaperFile) {
        testing_support::SolidBlocks(kWidth, kHeight, 1, 1).SaveToFile(wallpaperFile);
        EXPECT_TRUE(platform::SetDesktopWallpaper(wallpaperFile));
    }
    // The blocks picture is shown.
    bool BlocksShown() { return Root(60, 44) == Block(1, 1) && Root(4, 4) == Block(0, 0); }

private:
    testing_support::PrivateXServer m_x{kWidth, kHeight};
    testing_support::ScopedEnv m_desktop{"MURALTO_DESKTOP", std::string("x11")};
};

class JobFixture : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = TestDesktop::kWidth;
    static constexpr int kScreenHeight = TestDesktop::kHeight;

    void SetUp() override {
        if (!m_desktop.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        // The globals the job reads are saved here and restored in TearDown, so one test's values
        // don't carry over into the next.
        m_savedWallpaperFile = WallpaperFile;
        m_savedDefaultImage = DefaultImage;
        m_savedConnected = Connected.load();
        WallpaperFile = m_folder.File("wallpaper.bmp");
        // Tests start online and with no default picture; each test sets its own.
        DefaultImage.clear();
        Connected = true;

        m_host.host = m_site.HostPort();
        m_host.http.SetHost("127.0.0.1");
        m_host.http.SetPort(m_site.Port());
        m_host.http.SetProtocolVersion(platform::TIdHTTPProtocolVersion::pv1_0);
        // In the choice tests, -1 is the resume value used when there is no earlier position.
        m_host.cfg.LastImageError = -1;
        m_site.Serve("/users/accesscount.php", "ok");
        m_site.Serve("/pics/blocks.bmp", BlocksBmp(), "image/bmp");
        m_site.Serve("/pics/photo.jpg", testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg")),
                     "image/jpeg");
        // A 404 reply and a body that is not a picture give the two failing downloads.
        m_site.Serve("/pics/missing.jpg", "not here", "text/plain", 404);
        m_site.Serve("/pics/garbage.jpg", "this is no picture", "image/jpeg");
        m_folder.Write("blocks.bmp", BlocksBmp());
        // sea.BMP and sky.JPG have upper-case extensions; damaged.jpg holds the truncated JPEG
        // fixture, and anim.gif holds only a six-byte header.
        m_folder.Write("sea.BMP", BlocksBmp());
        m_folder.Write("sky.JPG", testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg")));
        m_folder.Write("damaged.jpg", testing_support::ReadFileBytes(testing_support::PictureFixture("truncated.jpg")));
        m_folder.Write("anim.gif", "GIF89a");
        // Runs after WallpaperFile points into the test folder, so the known picture is written
        // there and not to the file the saved global named.
        KnownWallpaper();
    }
    void TearDown() override {
        WallpaperFile = m_savedWallpaperFile;
        DefaultImage = m_savedDefaultImage;
        Connected = m_savedConnected.load();
    }

public:
    static std::string BlocksBmp() { return TestDesktop::BlocksBmp(); }

protected:
    std::array<std::uint8_t, 3> Root(int x, int y) { return m_desktop.Root(x, y); }
    static std::array<std::uint8_t, 3> Block(int column, int row) { return TestDesktop::Block(column, row); }
    // A picture of one colour on the desktop and in "wallpaper.bmp".
    void KnownWallpaper() {
        m_desktop.ShowOneColour(WallpaperFile);
        m_knownBytes = testing_support::ReadFileBytes(WallpaperFile);
    }
    bool WallpaperKept() {
        // Both the file's bytes and a pixel on screen must be unchanged. The pixel (48, 36) lies
        // in the bottom-right quarter, where the blocks picture would show block (1, 1).
        return testing_support::ReadFileBytes(WallpaperFile) == m_knownBytes && Root(48, 36) == Block(0, 0);
    }
    // The blocks picture is on the desktop and in "wallpaper.bmp".
    bool BlocksApplied() {
        platform::TBitmap file;
        file.LoadFromFile(WallpaperFile);
        // The file must be as wide as the 64-pixel screen, and the screen must show the blocks.
        return file.Width() == kScreenWidth && m_desktop.BlocksShown();
    }

    TestDesktop m_desktop;
    testing_support::ScopedDialogs m_dialogs;
    testing_support::TempDir m_folder;
    testing_support::TestHttpServer m_site;
    JobHost m_host;
    // Declared after m_host, which is built first and destroyed last, so the job's reference to
    // the host stays valid.
    TWallPaper m_job{m_host};
    std::string m_knownBytes;
    std::string m_savedWallpaperFile;
    std::string m_savedDefaultImage;
    std::atomic<bool> m_savedConnected{false};
};
