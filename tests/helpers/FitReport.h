#pragma once
// Shared part of the window-fit helpers of the end-to-end tests: they show a
// program's real windows on the X server of the test and print, line by
// line, what the script measures and where it clicks:
//
//   window <name> <X window id>
//   cut <name> <control> <hint width>x<hint height> <shown width>x<shown height>
//   cut <name> <what the file dialog cuts>   (Qt's file dialog: headings,
//                                             column texts, places)
//   offcentre <name> <control> <left gap> <right gap>   (a centred text that
//                                             does not stand in the middle of
//                                             its frame, or touches it)
//   control <name> <control> <x> <y> <width> <height>   (X server pixels)
//   ready <name>
//   closed <name>
//
// After "ready", a main window waits for "next" on standard input; a modal
// window waits for the script's click on its control.

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace fit_report {

// Prints the window's id and every text of it that its control cuts. A file
// dialog is reported once its folder's contents are in and whole (or after
// 10 s).
void Report(const std::string &name, QWidget &window);
// Prints offcentre when the text that the window draws in the rows of the
// control named text does not stand in the middle of the frame named within
// (inside its border), with the same room on either side (2 pixels of
// rounding) and at least margin pixels of it.
void ReportCentred(const std::string &name, QWidget &window, const QString &text, const QString &within, int margin);
// Prints where the control is on the screen, in the X server's pixels.
void ReportControl(const std::string &name, QWidget &control);
// Prints that the window's report is complete.
void Ready(const std::string &name);
// Waits, handling events, until the window is shown and framed.
void WaitShown(QWidget &window);
// Waits, handling events, until standard input gives a line.
std::string WaitLine();
// Runs open (which shows a modal window and returns when it closes); once the
// window is up, reports it, runs also on it (further checks) and reports the
// control named click, where the script clicks to close it.
void RunModal(const std::string &name, const std::function<void()> &open, const QString &click,
              const std::function<void(QWidget &window)> &also = {});
// The same, with the function that finds the control to click in the window.
void RunModal(const std::string &name, const std::function<void()> &open,
              const std::function<QWidget *(QWidget &window)> &click,
              const std::function<void(QWidget &window)> &also = {});

} // namespace fit_report
