/*
 * Drives the about box and the download progress strip through Qt events. Click and Key send
 * synthetic input straight to a widget. ShowModal queues an action that runs once the box's modal
 * loop has started, and FlushDeletes delivers deferred deletions so that a box which frees itself
 * on closing can be seen gone through a QPointer. AboutBoxTest sets the application title and file
 * version that each box reads and restores them afterwards; it also replaces the tool runner so
 * that opened links are recorded as spawned commands. The progress tests cover the strip's
 * designed state, docking into a status bar, the bar's size at several desktop fonts, and
 * cancelling a slow download from a local HTTP server.
 */
#include "tests/support/FakeToolRunner.h"
#include "tests/support/ShownText.h"
#include "tests/support/TestHttpServer.h"

#include "platform/Exceptions.h"
#include "platform/gui/Application.h"
#include "platform/net/IdHTTP.h"
#include "shared/ShareMisc.h"
#include "shared/Unt_About.h"
#include "shared/Unt_Progress.h"
#include "ui_Unt_About.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform;
using namespace testing_support;

namespace {

void Click(QWidget *label) {
    // A point just inside the widget's corner, given both locally and globally, as QMouseEvent
    // needs.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Press and release are both sent, so the widget sees a complete left click.
    QCoreApplication::sendEvent(label, &press);
    QCoreApplication::sendEvent(label, &release);
}

void Key(QWidget *target, int key) {
    // Only a press is sent; no key release follows.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Runs the box modally; `during` acts on it from inside the modal loop.
int ShowModal(TAboutBox *box, std::function<void(TAboutBox *)> during) {
    // A zero-delay timer fires only once an event loop runs, so during is called from inside
    // exec(); with the box as context the call is dropped if the box is deleted first.
    QTimer::singleShot(0, box, [box, during] { during(box); });
    return box->exec();
}

void FlushDeletes() {
    // Deferred deletions are delivered explicitly, then any other pending events, so boxes freed
    // with deleteLater are gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_title = Application()->Title();
        Application()->SetTitle("Muralto");
        // Boxes read the version from the global FileDescriptor, so it is set before any box is
        // built and reset in TearDown.
        FileDescriptor.FileVersion = "Versão: 2.0.3.10";
    }
    void TearDown() override {
        Application()->SetTitle(m_title);
        FileDescriptor = {};
    }
    std::string m_title;
    // Links opened during the test are recorded in spawns instead of being started.
    ScopedToolRunner m_runner;
};

TEST_F(AboutBoxTest, ShowsTitleAndVersionAndTheCallersTexts) {
    auto *box = new TAboutBox;
    box->SetCaption("Muralto");
    box->SetMailDress("suporte@muralto.example");
    box->SetSiteDress("www.muralto.example");
    EXPECT_EQ(box->ui->ProductNameCover->text(), "Muralto");
    EXPECT_EQ(box->ui->ProductNameBack->text(), "Muralto");
    EXPECT_EQ(box->ui->Version->text(), QString::fromUtf8("Versão: 2.0.3.10"));
    EXPECT_NE(box->ui->Copyright->text().toStdString().find("Quendrix"), std::string::npos);
    // The box keeps its designed size of 420 by 246.
    EXPECT_EQ(box->size(), QSize(420, 246));
    // The silver name is the shadow: 4 pixels left of and 2 below the teal one.
    EXPECT_EQ(box->ui->ProductNameBack->pos() - box->ui->ProductNameCover->pos(), QPoint(-4, 2));
    delete box;
}

TEST_F(AboutBoxTest, TextsFromOutsideAreShownAsPlainText) {
    FileDescriptor.FileVersion = "<b>Versão:</b> 2.0";
    auto *box = new TAboutBox;
    const std::string link = "<a href=\"file:///etc/passwd\">suporte</a>";
    box->SetMailDress(link);
    box->SetSiteDress("<img src=\"x\">www.muralto.example");
    box->SetCopyright("<h1>Quendrix</h1>\rlinha");
    EXPECT_EQ(Shown(box->ui->MailDress), link);
    EXPECT_EQ(Shown(box->ui->SiteDress), "<img src=\"x\">www.muralto.example");
    EXPECT_EQ(Shown(box->ui->Copyright), "<h1>Quendrix</h1>\nlinha");
    EXPECT_EQ(Shown(box->ui->Version), "<b>Versão:</b> 2.0");
    // No label may open links by itself, so clicks reach only the box's own handling.
    for (const QLabel *label : {box->ui->MailDress, box->ui->SiteDress, box->ui->Copyright, box->ui->Version})
        EXPECT_FALSE(label->openExternalLinks());
    delete box;
}

TEST_F(AboutBoxTest, OkEnterAndTheCloseIconCloseAndFreeTheBox) {
    // OK, Return and a plain close() must each end the modal loop and free the box.
    const std::vector<std::function<void(TAboutBox *)>> ways = {
        [](TAboutBox *b) { b->ui->OKButton->click(); },
        [](TAboutBox *b) { Key(b, Qt::Key_Return); },
        [](TAboutBox *b) { b->close(); },
    };
    for (const auto &way : ways) {
        // A QPointer turns null when its object is deleted, which is how freeing is observed.
        QPointer<TAboutBox> box = new TAboutBox;
        ShowModal(box, way);
        FlushDeletes();
        EXPECT_TRUE(box.isNull());
    }
}

TEST_F(AboutBoxTest, EscapeDoesNotCloseIt) {
    QPointer<TAboutBox> box = new TAboutBox;
    bool stillOpen = false;
    // Visibility is read right after Escape, inside the loop; OK then ends the loop so exec
    // returns.
    ShowModal(box, [&](TAboutBox *b) {
        Key(b, Qt::Key_Escape);
        stillOpen = b->isVisible();
        b->ui->OKButton->click();
    });
    EXPECT_TRUE(stillOpen);
}

TEST_F(AboutBoxTest, LinksOpenWebAndMailAddressesOnly) {
    auto *box = new TAboutBox;
    // Even an empty address opens a bare mailto: link.
    box->SetMailDress("");
    Click(box->ui->MailDress);
    box->SetMailDress("suporte@muralto.example");
    Click(box->ui->MailDress);
    box->SetSiteDress("www.muralto.example");
    Click(box->ui->SiteDress);
    box->SetSiteDress("/usr/bin/xterm");
    Click(box->ui->SiteDress);
    box->SetSiteDress("file:///etc/passwd");
    Click(box->ui->SiteDress);
    delete box;
    using Args = std::vector<std::string>;
    EXPECT_EQ(m_runner->spawns, (std::vector<Args>{{"xdg-open", "mailto:"},
                                                   {"xdg-open", "mailto:suporte@muralto.example"},
                                                   {"xdg-open", "http://www.muralto.example"}}));
}

TEST_F(AboutBoxTest, TheCopyrightLineStandsCentredInItsPanelWithMarginsOnBothSides) {
    // The designed notice, a longer line that widens the box (a larger
    // desktop font does the same) and a translation of two lines.
    const char *const notices[] = {
        nullptr,
        "Copyright © Quendrix®. Todos os direitos reservados. Nenhuma parte deste programa pode ser copiada.",
        "Copyright © Quendrix®.\rAll rights reserved in every country of the world.",
    };
    for (const char *notice : notices) {
        auto *box = new TAboutBox;
        if (notice)
            box->SetCopyright(notice);
        box->show();
        QCoreApplication::processEvents();
        const QLabel *copyright = box->ui->Copyright;
        // contentsRect leaves out the panel's frame, so the margins are measured inside its
        // border.
        const QRect inner = box->ui->Panel1->contentsRect();
        const QRect label =
            copyright->geometry().translated(copyright->parentWidget()->mapTo(box->ui->Panel1, QPoint()));
        const std::string what = notice ? notice : "the designed notice";
        EXPECT_GE(label.width(), copyright->sizeHint().width()) << what << ": the line is cut";
        const int left = label.left() - inner.left();
        const int right = inner.right() - label.right();
        // Allows one pixel of difference for an odd leftover width.
        EXPECT_LE(std::abs(left - right), 1) << what << ": " << left << " px on the left, " << right << " on the right";
        EXPECT_GE(std::min(left, right), 10) << what << ": the line touches the panel's border";
        box->hide();
        delete box;
    }
}

TEST_F(AboutBoxTest, EachOpeningBuildsAFreshBox) {
    auto *first = new TAboutBox;
    first->SetSiteDress("www.old.example");
    delete first;
    auto *second = new TAboutBox;
    // A new box shows the designed placeholder, not the site set on the previous box.
    EXPECT_EQ(second->ui->SiteDress->text(), "SiteDress");
    delete second;
}

class ProgressTest : public ::testing::Test {
protected:
    // HTTPcRef is cleared so that no later test sees a client that no longer exists.
    void TearDown() override { HTTPcRef = nullptr; }
    QStatusBar m_bar; // before the form: once docked, the form is its child
    TFormProgress m_form;
};

TEST_F(ProgressTest, DesignedHiddenWithItsCaption) {
    EXPECT_FALSE(m_form.isVisible());
    // Building the form registers it as the global FormProgress.
    EXPECT_EQ(FormProgress, &m_form);
    EXPECT_EQ(m_form.ProgBar->format(), "Downloading Wallpaper...");
    EXPECT_EQ(m_form.Btn_Cancel->text(), "x");
    EXPECT_EQ(m_form.Btn_Cancel->toolTip(), "Cancelar");
    EXPECT_TRUE(m_form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m_form.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(ProgressTest, DockedIntoTheStatusBar) {
    m_bar.show();
    m_form.Dock(&m_bar, 1, 1);
    EXPECT_TRUE(m_form.isHidden()); // docking does not show it
    m_form.show();
    EXPECT_EQ(m_form.parentWidget(), &m_bar);
    // Docking places the strip at the given offset inside the bar.
    EXPECT_EQ(m_form.pos(), QPoint(1, 1));
    EXPECT_TRUE(m_form.isVisible());
    m_form.close();
    EXPECT_FALSE(m_form.isVisible()); // closing only hides it
}

TEST(ProgressFont, TheBarsCaptionHasItsLineAtEveryDesktopFont) {
    const QFont before = QApplication::font();
    for (const int points : {8, 9, 10, 11, 14}) {
        // Each font size gets a newly built form, so its layout is worked out at that font.
        QApplication::setFont(QFont("DejaVu Sans", points));
        TFormProgress form;
        const QFontMetrics metrics = form.ProgBar->fontMetrics();
        // A whole line of the caption inside the bar's one-pixel border, the
        // bar inside the strip, and the designed sizes as the least.
        EXPECT_GE(form.ProgBar->height(), metrics.height() + 2) << points << " pt";
        EXPECT_GE(form.ProgBar->height(), 16) << points << " pt";
        EXPECT_EQ(form.ProgBar->width(), 190) << points << " pt";
        EXPECT_TRUE(form.rect().contains(form.ProgBar->geometry())) << points << " pt";
        // Whatever height the bar takes, the strip keeps the designed 9 pixels around it (25 -
        // 16).
        EXPECT_EQ(form.height() - form.ProgBar->height(), 25 - 16) << points << " pt";
        EXPECT_EQ(form.width(), 220) << points << " pt";
    }
    QApplication::setFont(before);
}

TEST_F(ProgressTest, BarTakesMaximumAndValue) {
    m_form.SetPosition(0);
    m_form.SetMax(5000);
    m_form.SetPosition(1200);
    EXPECT_EQ(m_form.Max(), 5000);
    EXPECT_EQ(m_form.Position(), 1200);
    m_form.SetMax(0); // no total announced
    EXPECT_EQ(m_form.Max(), 0);
}

TEST_F(ProgressTest, CancelWithoutTransferOnlyHides) {
    TIdHTTP http;
    HTTPcRef = &http;
    m_form.show();
    m_form.Btn_Cancel->click();
    EXPECT_FALSE(m_form.isVisible());
    // With no transfer running, cancelling leaves the client unconnected.
    EXPECT_FALSE(http.Connected());
}

TEST_F(ProgressTest, CancelStopsARunningDownload) {
    TestHttpServer server;
    // A large body served slowly, so the cancel arrives while the transfer is still running.
    server.ServeSlow("/slow.jpg", 200000, 1000, 50);
    TIdHTTP http;
    HTTPcRef = &http;
    int progress = 0;
    // At the start the bar is reset, given the total, docked and shown; each later chunk moves it.
    http.SetOnWorkBegin([&](TIdHTTP &, TWorkMode, std::int64_t total) {
        m_form.SetPosition(0);
        m_form.SetMax(total);
        m_form.Dock(&m_bar, 1, 1);
        m_form.show();
    });
    http.SetOnWork([&](TIdHTTP &, TWorkMode, std::int64_t count) {
        m_form.SetPosition(count);
        // The user presses "x" once some of the picture is in.
        if (++progress == 3)
            QTimer::singleShot(0, m_form.Btn_Cancel, [this] { m_form.Btn_Cancel->click(); });
    });
    TMemoryStream stream;
    // Cancelling closes the socket, so Get ends with EIdClosedSocket.
    EXPECT_THROW(http.Get(server.Url("/slow.jpg"), stream), EIdClosedSocket);
    EXPECT_FALSE(m_form.isVisible());
    // The strip keeps the announced total and the last position reached, and the stream holds
    // nothing.
    EXPECT_EQ(m_form.Max(), 200000);
    EXPECT_GT(m_form.Position(), 0);
    EXPECT_EQ(stream.Size(), 0u);
}

} // namespace
