#include "platform/gui/WindowPlacement.h"

#include "platform/gui/ScrollPanel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using platform::FitSize;
using platform::PlaceOnScreens;
using platform::ScaledToFit;

namespace {

constexpr int Title = 24;

struct PlaceCase {
    const char *what;
    QRect stored;
    std::vector<QRect> areas;
    QRect expected;
};

std::ostream &operator<<(std::ostream &out, const PlaceCase &c) { return out << c.what; }

const QRect Small(0, 0, 1024, 768);
// A panel of 24 pixels along the top of the screen.
const QRect UnderPanel(0, 24, 1024, 744);
const QRect Left(0, 0, 1920, 1080);
const QRect Right(1920, 0, 1280, 1024);

class PlaceOnScreensTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOnScreensTest, Places) {
    const PlaceCase &c = GetParam();
    EXPECT_EQ(PlaceOnScreens(c.stored, Title, c.areas), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceOnScreensTest,
    ::testing::Values(
        PlaceCase{"inside the screen: as stored", QRect(100, 100, 760, 540), {Small}, QRect(100, 100, 760, 540)},
        PlaceCase{"hanging off the right and bottom, title reachable: as stored",
                  QRect(600, 500, 760, 540),
                  {Small},
                  QRect(600, 500, 760, 540)},
        PlaceCase{"off the screen to the right and below (1500, 700 on 1024 x 768): moved inside",
                  QRect(1500, 700, 760, 540),
                  {Small},
                  QRect(264, 228, 760, 540)},
        PlaceCase{"only 50 pixels of the title bar on the screen: moved inside",
                  QRect(974, 100, 760, 540),
                  {Small},
                  QRect(264, 100, 760, 540)},
        PlaceCase{"a window narrower than the grip wholly on the screen: as stored",
                  QRect(940, 100, 80, 60),
                  {Small},
                  QRect(940, 100, 80, 60)},
        PlaceCase{"title bar above the screen's top: moved down",
                  QRect(100, -10, 760, 540),
                  {Small},
                  QRect(100, 0, 760, 540)},
        PlaceCase{"title bar under the top panel: moved below it",
                  QRect(100, 0, 760, 540),
                  {UnderPanel},
                  QRect(100, 24, 760, 540)},
        PlaceCase{"title bar half below the bottom edge: moved up",
                  QRect(100, 756, 760, 540),
                  {Small},
                  QRect(100, 228, 760, 540)},
        PlaceCase{"larger than the screen, title on it: size limited, place kept",
                  QRect(0, 0, 2000, 1500),
                  {Small},
                  QRect(0, 0, 1024, 768)},
        PlaceCase{"larger than the screen and off it: moved and limited",
                  QRect(-3000, -3000, 2000, 1500),
                  {Small},
                  QRect(0, 0, 1024, 768)},
        PlaceCase{
            "on the second screen: as stored", QRect(2000, 100, 760, 540), {Left, Right}, QRect(2000, 100, 760, 540)},
        PlaceCase{"beyond the second screen: moved inside the nearest one",
                  QRect(3300, 100, 760, 540),
                  {Left, Right},
                  QRect(2440, 100, 760, 540)},
        PlaceCase{"on a second screen that is gone: moved inside the one left",
                  QRect(2000, 100, 760, 540),
                  {Left},
                  QRect(1160, 100, 760, 540)},
        PlaceCase{"across both screens, title bar on the first: as stored",
                  QRect(1800, 100, 760, 540),
                  {Left, Right},
                  QRect(1800, 100, 760, 540)},
        PlaceCase{"no screen at all: as stored", QRect(1500, 700, 760, 540), {}, QRect(1500, 700, 760, 540)}));

struct FitCase {
    QSize wanted;
    QSize available;
    QSize expected;
};

TEST(FitSize, LimitsEachSideToTheAvailableOne) {
    const FitCase cases[] = {
        {QSize(864, 560), QSize(1020, 740), QSize(864, 560)},
        // The console's window at scale 2 on a 1920 x 1080 screen: 960 x 540 logical.
        {QSize(864, 560), QSize(952, 500), QSize(864, 500)},
        {QSize(2000, 300), QSize(952, 500), QSize(952, 300)},
        {QSize(427, 564), QSize(0, 0), QSize(0, 0)},
    };
    for (const FitCase &c : cases)
        EXPECT_EQ(FitSize(c.wanted, c.available), c.expected) << c.wanted.width() << " x " << c.wanted.height();
}

TEST(ScaledToFit, ShrinksKeepingProportionsAndNeverGrows) {
    const FitCase cases[] = {
        // Fits: unchanged.
        {QSize(400, 300), QSize(1920, 1000), QSize(400, 300)},
        {QSize(300, 200), QSize(300, 200), QSize(300, 200)},
        // A 2560 x 1440 picture on a 1920 x 1080 screen: limited by the free height.
        {QSize(2560, 1440), QSize(1910, 1000), QSize(1777, 1000)},
        // The same on a screen with little free width.
        {QSize(2560, 1440), QSize(1280, 1000), QSize(1280, 720)},
        // A 4000 x 3000 photo at scale 2 on 1920 x 1080 (about 950 x 460 free).
        {QSize(4000, 3000), QSize(950, 460), QSize(613, 460)},
        {QSize(4000, 3000), QSize(1910, 1000), QSize(1333, 1000)},
        // A thin strip stays at least a pixel high.
        {QSize(20000, 2), QSize(1000, 1000), QSize(1000, 1)},
        // Nothing to show.
        {QSize(0, 0), QSize(100, 100), QSize(0, 0)},
    };
    for (const FitCase &c : cases)
        EXPECT_EQ(ScaledToFit(c.wanted, c.available), c.expected) << c.wanted.width() << " x " << c.wanted.height();
}

TEST(KeepFixedSize, AShownWindowMovedWithItsTitleBarOffTheScreenComesBackInside) {
    // What a window manager's placement race can do to a dialog that grew for
    // a larger font: the title bar put above the screen, out of the mouse's
    // reach. A window the user moves with its title bar still on the screen
    // stays where it was put.
    QDialog dialog;
    platform::KeepFixedSize(dialog, QSize(300, 200), platform::TCentre::Screen);
    dialog.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    for (const QPoint place :
         {QPoint(area.left() + 40, area.top() + 50), QPoint(area.right() - 150, area.top() + 50)}) {
        dialog.move(place);
        QApplication::processEvents();
        EXPECT_EQ(dialog.pos(), place);
    }

    dialog.move(area.left() + 100, area.top() - 150);
    QApplication::processEvents();
    EXPECT_GE(dialog.pos().y(), area.top()) << "the title bar is above the screen";
    EXPECT_GE(dialog.pos().x(), area.left());
    dialog.hide();
}

std::string Text(QSize size) { return std::to_string(size.width()) + " x " + std::to_string(size.height()); }

// Records every size a window takes from the moment it starts recording.
class SizesTaken : public QObject {
public:
    explicit SizesTaken(QWidget &window) : m_window(window) {}
    void Start() { m_window.installEventFilter(this); }
    std::vector<QSize> sizes;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            sizes.push_back(static_cast<QResizeEvent *>(event)->size());
        return false;
    }

private:
    QWidget &m_window;
};

// Handles events until the window system shows the window, and then until
// no event is left.
void WaitExposed(QWidget &window) {
    for (int round = 0; round < 2000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++round)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
}

TEST(KeepFixedSize, AWindowWhoseContentsGrewAfterItWasMadeShowsAtItsFinalSizeAndPlace) {
    // As a settings dialog is filled between its making and its showing: the
    // window sizes itself when it shows and changes size no more, since a
    // window manager framing a window that changes size puts it where the
    // window's not yet framed place says (the top left corner of the screen).
    // Contents that a screen cannot hold scroll, their width still whole.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int lines = area.height() / 10;
    for (const int added : {12, lines}) {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *panel = new platform::TScrollPanel;
        auto *contents = new QWidget;
        auto *column = new QVBoxLayout(contents);
        column->addWidget(new QLabel("Servidor ( SMTP )"));
        panel->setWidget(contents);
        layout->addWidget(panel);
        platform::KeepFixedSize(dialog, QSize(200, 100), platform::TCentre::Screen);
        for (int i = 0; i < added; ++i)
            column->addWidget(new QLabel(QString("Baixar imagem padrão quando não localizar imagem na web %1").arg(i)));
        SizesTaken after(dialog);
        dialog.show();
        const QSize shown = dialog.size();
        after.Start();
        WaitExposed(dialog);
        for (const QSize size : after.sizes)
            EXPECT_EQ(Text(size), Text(shown)) << added << " lines: the window changed size after it showed";
        EXPECT_EQ(Text(dialog.size()), Text(shown)) << added << " lines";
        const bool scrolls = added == lines;
        EXPECT_EQ(panel->verticalScrollBar()->isVisible(), scrolls) << added << " lines";
        EXPECT_GE(panel->viewport()->width(), contents->minimumSizeHint().width()) << added << " lines: cut across";
        if (!scrolls) {
            EXPECT_GE(panel->viewport()->height(), contents->minimumSizeHint().height()) << added << " lines";
        }
        EXPECT_LE(dialog.height(), area.height()) << added << " lines";
        // Centred on the screen (within its free area), give or take the frame.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QMargins frame = platform::FrameMargins(dialog);
        const int slack = std::max({frame.left(), frame.top(), frame.right(), frame.bottom()}) + 1;
        if (!scrolls) {
            EXPECT_LE(std::abs(dialog.geometry().center().y() - screen.center().y()), slack) << added << " lines";
        }
        EXPECT_LE(std::abs(dialog.geometry().center().x() - screen.center().x()), slack) << added << " lines";
        dialog.hide();
    }
}

} // namespace
