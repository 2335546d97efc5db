/*
 * Tests the download progress window and panel 1 of the status bar while the console's HTTP client
 * transfers. A Watch samples both on a 5 ms timer whose ticks arrive during the transfer's event
 * processing, and can run an extra callback on each tick to press Cancel or note a value. Each
 * test starts one transfer (the Preview button, ApllyClick, or HTTPc.Get with a state or Busy
 * set), stops the timer when the blocking call returns, and checks the samples and the state left
 * after it.
 */
#include "tests/console/WallpaperFixture.h"

#include "platform/Exceptions.h"

#include <QProgressBar>
#include <QToolButton>

#include <httplib.h>

using namespace platform;
using namespace testing_support;

namespace {

// What the user sees while a transfer runs, sampled by a timer that fires
// inside the transfer's event processing.
struct Watch {
    // One entry per tick in each of these vectors, so index i in all five describes the same
    // moment.
    std::vector<bool> visible;
    std::vector<std::int64_t> positions;
    std::vector<std::int64_t> maxima;
    std::vector<std::string> panel;
    std::vector<QWidget *> parents;
    QTimer timer;

    Watch(TConsole &c, TFormProgress &progress, std::function<void(Watch &)> also = {}) {
        timer.setInterval(5);
        // also is captured by value, so the callback given to the constructor lives as long as the
        // timer's connection.
        QObject::connect(&timer, &QTimer::timeout, [this, &c, &progress, also] {
            visible.push_back(!progress.isHidden());
            positions.push_back(progress.Position());
            maxima.push_back(progress.Max());
            panel.push_back(c.StatusBar->PanelText(1));
            parents.push_back(progress.parentWidget());
            // Runs after this tick's samples are pushed, so it can read them through back().
            if (also)
                also(*this);
        });
        timer.start();
    }
    // True when panel 1 showed text on any tick.
    bool Saw(const std::string &text) const { return std::find(panel.begin(), panel.end(), text) != panel.end(); }
    // True when the progress window was visible on any tick.
    bool EverVisible() const { return std::find(visible.begin(), visible.end(), true) != visible.end(); }
};

class ProgressStatus : public WallpaperFixture {};

TEST_F(ProgressStatus, PictureDownloadShowsAndMovesTheProgressWindowInTheStatusBar) {
    TConsole &c = Begin();
    m_site.ServeSlow("/pics/slow.jpg", 60000, 2000, 15);
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/slow.jpg")));
    Watch watch(c, *m_progress);
    // Queues OK for the decode error box that ends the run.
    m_dialogs->Answer(mrOk); // the slow "picture" is no JPEG: the decode error is shown
    c.ui->Preview->click();
    watch.timer.stop();

    ASSERT_TRUE(watch.EverVisible());
    EXPECT_TRUE(watch.Saw("Baixando imagem...")) << ::testing::PrintToString(watch.panel);
    // Docked into the status bar at 1, 1 while shown.
    for (std::size_t i = 0; i < watch.visible.size(); ++i) {
        if (watch.visible[i]) {
            EXPECT_EQ(watch.parents[i], c.StatusBar);
        }
    }
    EXPECT_EQ(m_progress->pos(), QPoint(1, 1));
    // The bar moved with the bytes received, towards the announced size.
    std::vector<std::int64_t> seen;
    for (std::size_t i = 0; i < watch.positions.size(); ++i)
        if (watch.visible[i] && watch.positions[i] > 0)
            seen.push_back(watch.positions[i]);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), seen.back());
    for (std::size_t i = 0; i < watch.visible.size(); ++i) {
        if (watch.visible[i]) {
            // The maximum is the size the server announced for the 60000-byte body.
            EXPECT_EQ(watch.maxima[i], 60000); // the picture's size
        }
    }
    // Closed at the end; the counter request that followed showed no window.
    EXPECT_TRUE(m_progress->isHidden());
    // The access-counter request that follows the download is made once, and the window stays
    // hidden.
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 1);
}

// Cancel pressed mid-download ends with the cancel box, no counter request, the old wallpaper and
// an idle console.
TEST_F(ProgressStatus, CancelStopsASlowDownloadAndAppliesNothing) {
    TConsole &c = Begin();
    KnownWallpaper();
    m_site.ServeSlow("/pics/slow.jpg", 400000, 1000, 20);
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/slow.jpg")));
    bool pressed = false;
    Watch watch(c, *m_progress, [&](Watch &w) {
        // pressed makes the click happen once, on the first tick after more than 3000 bytes.
        if (!pressed && w.positions.back() > 3000) {
            pressed = true;
            m_progress->Btn_Cancel->click();
        }
    });
    m_dialogs->Answer(mrOk);
    c.ApllyClick(c.ui->Preview);
    watch.timer.stop();
    EXPECT_TRUE(pressed);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Download da imagem cancelado.");
    EXPECT_TRUE(m_progress->isHidden());
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 0);
    ExpectKnownWallpaper();
    EXPECT_EQ(c.State, stIdle);
}

// During a settings refresh (stRefreshing) the progress window stays hidden, and panel 1 shows the
// refresh text.
TEST_F(ProgressStatus, SettingsRefreshNamesItsWorkWithoutTheProgressWindow) {
    TConsole &c = Begin();
    m_site.ServeSlow("/slow.xml", 20000, 2000, 15);
    c.State = stRefreshing;
    Watch watch(c, *m_progress);
    c.HTTPc.Get(m_site.Url("/slow.xml"));
    watch.timer.stop();
    c.State = stIdle;
    EXPECT_FALSE(watch.EverVisible());
    EXPECT_TRUE(watch.Saw("Atualizando configurações..."));
}

// The last ServeSlow argument turns off the announced length; the window's maximum must then be 0.
// max starts at -1, so a window that never became visible fails the check.
TEST_F(ProgressStatus, UnannouncedSizeSetsTheMaximumToZero) {
    TConsole &c = Begin();
    m_site.ServeSlow("/nolength", 8000, 1000, 10, false);
    c.Busy = true;
    std::int64_t max = -1;
    Watch watch(c, *m_progress, [&](Watch &) {
        if (!m_progress->isHidden())
            max = m_progress->Max();
    });
    c.HTTPc.Get(m_site.Url("/nolength"));
    watch.timer.stop();
    c.Busy = false;
    EXPECT_EQ(max, 0) << ::testing::PrintToString(watch.visible);
}

// One HTTP status code and the panel 1 text expected after a transfer that ends with it.
struct StatusCase {
    int code;
    const char *text; // null: the panel keeps its text
};

class StatusTexts : public WallpaperFixture, public ::testing::WithParamInterface<StatusCase> {};

// Panel 1 is set to "before" first, so codes with no text of their own (206, 403) show as that
// text left unchanged.
TEST_P(StatusTexts, EndOfATransferShowsTheTextOfItsStatus) {
    TConsole &c = Begin();
    const int code = GetParam().code;
    m_site.Route("/status", [code](const httplib::Request &, httplib::Response &res) {
        res.status = code;
        res.set_content("body", "text/plain");
    });
    c.StatusBar->SetPanelText(1, "before");
    // Some codes make Get throw EIdProtocolReplyError; it is caught because only the panel and the
    // cursor are under test.
    try {
        c.HTTPc.Get(m_site.Url("/status"));
    } catch (const EIdProtocolReplyError &) {
    }
    EXPECT_EQ(c.StatusBar->PanelText(1), GetParam().text ? GetParam().text : "before");
    // The list's cursor is back to the arrow once the transfer ends, whatever the code.
    EXPECT_EQ(c.ui->CheckList->cursor().shape(), Qt::ArrowCursor);
}

// 408 and 504 share one text. Cases are named after their code.
INSTANTIATE_TEST_SUITE_P(
    Console, StatusTexts,
    ::testing::Values(StatusCase{200, "Concluído."}, StatusCase{203, "Sem informações de autorização."},
                      StatusCase{404, "Documento não encontrado."}, StatusCase{408, "Tempo de espera esgotado."},
                      StatusCase{504, "Tempo de espera esgotado."}, StatusCase{500, "Erro interno do servidor."},
                      StatusCase{505, "Versão HTTP não suportada."}, StatusCase{206, nullptr},
                      StatusCase{403, nullptr}),
    [](const auto &info) { return std::to_string(info.param.code); });

} // namespace
