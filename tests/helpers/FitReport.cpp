/*
 * Prints a line-based report of the windows under test on stdout and waits for lines on stdin, so
 * that a driving process can read where text is cut and decide when to go on. Report lists each
 * visible control whose text needs more room than it has. ReportCentred checks from the drawn
 * pixels that a text sits in the middle of a frame. ReportControl gives a control's place and size
 * in device pixels. RunModal polls for the modal window that open() brings up, reports it once and
 * prints "ready", leaving the window for the driver to close. WaitShown and WaitLine run nested
 * event loops, so Qt keeps working while they wait.
 */
#include "tests/helpers/FitReport.h"

#include "tests/support/FileDialogCuts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace fit_report {

namespace {

// Each line is flushed at once, because the reader at the other end of a pipe acts on it while
// this process waits for its answer.
void Line(const std::string &text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Written as width "x" height, e.g. "120x24".
std::string Size(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The size the control needs to show all of its text; empty when it has none
// or lays it out over more lines itself.
QSize Needed(QWidget &control) {
    if (auto *label = qobject_cast<QLabel *>(&control)) {
        if (label->text().isEmpty() || label->wordWrap())
            return {};
        return label->sizeHint();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(&control))
        return button->text().isEmpty() ? QSize() : button->sizeHint();
    // A group box's minimum size hint includes the room for its title.
    if (auto *group = qobject_cast<QGroupBox *>(&control))
        return group->title().isEmpty() ? QSize() : group->minimumSizeHint();
    if (auto *combo = qobject_cast<QComboBox *>(&control)) {
        // The text it shows (its list shows every item whole in a pop-up).
        if (combo->isEditable() || combo->currentText().isEmpty())
            return {};
        // The style adds frame, padding and arrow to the width of the current text alone, giving
        // what the closed combo needs for the item it shows.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        const QSize text(combo->fontMetrics().horizontalAdvance(combo->currentText()), combo->fontMetrics().height());
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo);
    }
    // Any other kind of widget is not judged: the empty size makes Report skip it.
    return {};
}

} // namespace

void Report(const std::string &name, QWidget &window) {
    if (auto *dialog = qobject_cast<QFileDialog *>(&window)) {
        // Qt's thread brings the folder's contents in; the columns follow.
        QElapsedTimer clock;
        clock.start();
        // Pumps events in steps of up to 50 ms for at most 10 s, until the dialog has loaded and
        // shows no cut; after the timeout it reports whatever state it has reached.
        while (clock.elapsed() < 10000 &&
               !(testing_support::FileDialogLoaded(*dialog) && testing_support::FileDialogCuts(*dialog).empty()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    // The native window id lets the reader match this report to the window on the X server.
    Line("window " + name + " " + std::to_string(window.winId()));
    if (auto *dialog = qobject_cast<QFileDialog *>(&window))
        for (const std::string &cut : testing_support::FileDialogCuts(*dialog))
            Line("cut " + name + " " + cut);
    // findChildren searches recursively, so nested controls are checked too; controls hidden
    // within the window, and child windows, are left out.
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window) || control->isWindow())
            continue;
        const QSize needed = Needed(*control);
        if (needed.isEmpty())
            continue;
        // Either dimension short is a cut: a need of 120x24 in a 100x24 control prints "cut <name>
        // <object> 120x24 100x24".
        if (needed.width() > control->width() || needed.height() > control->height())
            Line("cut " + name + " " + control->objectName().toStdString() + " " + Size(needed) + " " +
                 Size(control->size()));
    }
}

void ReportCentred(const std::string &name, QWidget &window, const QString &text, const QString &within, int margin) {
    // Both arguments are object names, not shown text.
    auto *control = window.findChild<QWidget *>(text);
    auto *frame = window.findChild<QFrame *>(within);
    if (!control || !frame) {
        Line("offcentre " + name + " " + text.toStdString() + " missing");
        return;
    }
    // What the window draws, in its own pixels: the frame's inside, across
    // the rows of the text's control.
    const QImage drawn = window.grab().toImage();
    // Converts logical coordinates to image pixels: at a ratio of 2.0 a frame 100 wide spans 200
    // pixels.
    const double ratio = drawn.devicePixelRatio();
    const QRect inside(frame->mapTo(&window, frame->contentsRect().topLeft()), frame->contentsRect().size());
    const QRect rows(control->mapTo(&window, QPoint()), control->size());
    const auto pixel = [&](const QRect &area) {
        return QRect(qRound(area.left() * ratio), qRound(area.top() * ratio), qRound(area.width() * ratio),
                     qRound(area.height() * ratio));
    };
    const QRect in = pixel(inside);
    const QRect band = pixel(rows).intersected(in);
    // The background is sampled one pixel inside the frame's left edge, at the middle row of the
    // band.
    const QRgb background = drawn.pixel(in.left() + 1, band.center().y());
    // A pixel counts as drawn when its summed channel differences exceed 60: mid grey (128) on
    // white differs by 381.
    const auto differs = [background](QRgb colour) {
        return std::abs(qRed(colour) - qRed(background)) + std::abs(qGreen(colour) - qGreen(background)) +
                   std::abs(qBlue(colour) - qBlue(background)) >
               60;
    };
    int first = -1;
    int last = -1;
    // Each column is scanned top to bottom and left at its first drawn pixel; first and last end
    // up as the outermost columns holding any drawn pixel.
    for (int x = in.left(); x <= in.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (differs(drawn.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    if (first < 0) {
        Line("offcentre " + name + " " + text.toStdString() + " nothing drawn");
        return;
    }
    // Converted back to logical pixels: with in.left() at 20, first at 50 and a ratio of 2, the
    // left margin is 15.
    const int left = static_cast<int>((first - in.left()) / ratio);
    const int right = static_cast<int>((in.right() - last) / ratio);
    // Margins of 12 and 15 differ by 3 and are reported; 14 and 15 pass if both reach margin.
    if (std::abs(left - right) > 2 || std::min(left, right) < margin)
        Line("offcentre " + name + " " + text.toStdString() + " " + std::to_string(left) + " " + std::to_string(right));
}

void ReportControl(const std::string &name, QWidget &control) {
    const double ratio = control.devicePixelRatioF();
    // The position is global and is multiplied by the ratio, like the size, so all four numbers
    // are in device pixels.
    const QPoint at = control.mapToGlobal(QPoint(0, 0));
    // Qt's own dialogs leave their buttons unnamed: the kind names them.
    const QString label = control.objectName().isEmpty() ? control.metaObject()->className() : control.objectName();
    Line("control " + name + " " + label.toStdString() + " " + std::to_string(static_cast<int>(at.x() * ratio)) + " " +
         std::to_string(static_cast<int>(at.y() * ratio)) + " " +
         std::to_string(static_cast<int>(control.width() * ratio)) + " " +
         std::to_string(static_cast<int>(control.height() * ratio)));
}

void Ready(const std::string &name) { Line("ready " + name); }

void WaitShown(QWidget &window) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Framed: the window manager has put its frame around it.
        if (window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed() &&
            window.frameGeometry() != window.geometry())
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // The loop ends once the window is framed, or after 10 s in any case, so a window that never
    // gets a frame cannot hang the helper.
    loop.exec();
    // What the window manager sends after the frame (moves into the free area).
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
}

std::string WaitLine() {
    QEventLoop loop;
    std::string line;
    // The notifier wakes the loop when stdin can be read; the slot then reads one byte at a time
    // up to a newline, which is dropped, or to the end of input, which returns what was read,
    // possibly nothing.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
            line += c;
        loop.quit();
    });
    loop.exec();
    return line;
}

void RunModal(const std::string &name, const std::function<void()> &open, const QString &click,
              const std::function<void(QWidget &window)> &also) {
    // A child is looked up by object name; when none matches, no "control" line is printed.
    RunModal(
        name, open, [&click](QWidget &window) { return window.findChild<QWidget *>(click); }, also);
}

void RunModal(const std::string &name, const std::function<void()> &open,
              const std::function<QWidget *(QWidget &window)> &click,
              const std::function<void(QWidget &window)> &also) {
    // WaitShown runs a nested loop inside this slot, where the timer could fire again; stopping
    // the poll and setting reported first keeps the window from being reported twice.
    bool reported = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (reported || !window)
            return;
        reported = true;
        poll.stop();
        WaitShown(*window);
        Report(name, *window);
        if (also)
            also(*window);
        if (QWidget *control = click(*window))
            ReportControl(name, *control);
        Ready(name);
    });
    // Polling has to start before open(), which runs the modal window's own loop and returns only
    // once it is closed; the timer fires inside that loop.
    poll.start(50);
    open();
    // Printed only after the modal window has closed and open() has returned.
    Line("closed " + name);
}

} // namespace fit_report
