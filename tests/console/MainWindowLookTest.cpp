// The console's window as the user sees it: tool buttons with pictures and
// their hints, a window that fits small screens and keeps a stored size, a
// whole banner, and the program's icon on its windows and boxes.

#include "tests/console/ConsoleTestBase.h"
#include "tests/support/AboutBoxIcon.h"
#include "tests/support/ShownIcon.h"
#include "ui_Main.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::DrawsPixels;

namespace {

// The fifteen buttons whose hint is their only text.
const char *const ToolButtons[] = {"Nav_Back",  "Nav_Next",   "Nav_Stop",  "Nav_Refresh", "Nav_Home",
                                   "File_Open", "File_Close", "File_Save", "File_New",    "File_Frame",
                                   "Preview",   "CfgSetUp",   "AppExit",   "Nav_Go",      "Nav_AddToList"};

class MainWindowLookTest : public ConsoleTestBase {
protected:
    void SeedSize(const QSize &size) {
        TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\",
                           {"App_Width|" + std::to_string(size.width()) + "|Integer",
                            "App_Height|" + std::to_string(size.height()) + "|Integer"});
        ASSERT_TRUE(other.WriteAll());
    }
    // The window shown as start-up shows it, its layout settled.
    TConsole &StartShown() {
        TConsole &c = Start();
        c.show();
        QCoreApplication::processEvents();
        return c;
    }
};

} // namespace

TEST_F(MainWindowLookTest, ToolButtonsShowAPictureEachAndNoText) {
    TConsole &c = StartShown();
    for (const char *name : ToolButtons) {
        SCOPED_TRACE(name);
        auto *button = c.findChild<QToolButton *>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        ASSERT_FALSE(button->icon().isNull());
        EXPECT_TRUE(DrawsPixels(button->icon(), button->iconSize().width()));
        // A picture alone: no wider than the picture and the button's frame.
        EXPECT_LE(button->sizeHint().width(), button->iconSize().width() + 16);
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
}

TEST_F(MainWindowLookTest, ToolPicturesComeFromTheIconThemeByTheirNames) {
    // The desktop of the tests names no theme: the fallback theme stands in.
    TConsole &c = Start();
    const std::pair<const char *, const char *> expected[] = {
        {"Nav_Back", "go-previous"},        {"Nav_Next", "go-next"},         {"Nav_Stop", "process-stop"},
        {"Nav_Refresh", "view-refresh"},    {"Nav_Home", "go-home"},         {"File_Open", "document-open"},
        {"File_Save", "document-save"},     {"File_New", "document-new"},    {"File_Frame", "folder"},
        {"CfgSetUp", "preferences-system"}, {"AppExit", "application-exit"}, {"Nav_Go", "go-jump"},
        {"Nav_AddToList", "list-add"}};
    for (const auto &[button, icon] : expected)
        EXPECT_EQ(c.findChild<QToolButton *>(button)->icon().name().toStdString(), icon) << button;
    // A name the theme lacks takes the next one.
    EXPECT_EQ(c.ui->File_Close->icon().name().toStdString(),
              QIcon::hasThemeIcon("document-close") ? "document-close" : "window-close");
}

TEST_F(MainWindowLookTest, HintsAreToolTipsAndReachTheStatusBarOnMouseMove) {
    TConsole &c = StartShown();
    for (const char *name : ToolButtons) {
        SCOPED_TRACE(name);
        auto *button = c.findChild<QToolButton *>(name);
        c.StatusBar->SetPanelText(1, "");
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &move);
        EXPECT_EQ(c.StatusBar->PanelText(1), button->toolTip().toStdString());
    }
}

TEST_F(MainWindowLookTest, TheWindowFitsSmallScreensAndTheBannerShowsWhole) {
    // A banner as wide as the window's banner can be.
    QImage banner(468, 60, QImage::Format_RGB32);
    banner.fill(Qt::blue);
    ASSERT_TRUE(banner.save(QString::fromStdString(m_folder.File("banner.gif")), "PNG"));
    TConsole &c = StartShown();
    EXPECT_LE(c.minimumSizeHint().width(), 640);
    EXPECT_LE(c.minimumWidth(), 640);
    EXPECT_LE(c.minimumHeight(), 480);
    // The designed size fits a 1024 x 768 screen with room for a frame and panels.
    EXPECT_LE(c.width(), 1000);
    EXPECT_LE(c.height(), 700);
    ASSERT_NE(c.ui->Banner->pixmap().width(), 0);
    EXPECT_EQ(c.ui->Banner->pixmap().width(), 468);
    EXPECT_GE(c.ui->Banner->width(), 468) << "the banner shows whole";
    EXPECT_GE(c.ui->Banner->height(), 60);
}

TEST_F(MainWindowLookTest, StoredSizesFrom640x480UpAreAppliedAsStored) {
    const QSize sizes[] = {{640, 480}, {760, 540}, {1000, 700}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        SeedSize(size);
        TConsole &c = StartShown();
        EXPECT_EQ(c.size(), size);
        m_console.reset();
    }
}

TEST_F(MainWindowLookTest, EveryWindowAndBoxShowsTheProgramIcon) {
    QApplication::setWindowIcon(QIcon());
    TConsole &c = Start();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(DrawsPixels(icon, 32));
    EXPECT_EQ(c.windowIcon().cacheKey(), icon.cacheKey());
    // The about box shows it as its program picture and as its window icon.
    testing_support::ExpectAboutBoxShowsIcon([&] { c.Ajuda_SobreClick(c.ui->Ajuda_Sobre); }, icon);
}
