/*
 * Turns the HTTP client's work events into the wait cursor, the docked progress window and the
 * status-bar texts. Work begin resets and docks the progress window, work moves it and sets the
 * activity text, and work end closes it and shows the response's status line. The progress window
 * is shown and moved only while a job runs or the console is busy, and only when the client's tag
 * is 0.
 */
#include "console/ConsoleMessages.h"
#include "console/Main.h"

#include "ui_Main.h"

#include "platform/gui/Application.h"
#include "shared/Unt_Progress.h"

#include <map>

// The download progress of the picture downloads and the activity and HTTP
// status texts of every transfer, from the HTTP client's work events.

using namespace platform;

namespace {

// HTTP status code -> message line.
const std::map<int, int> &StatusLines() {
    static const std::map<int, int> lines = {{200, msgDone},    {203, msgHttp203}, {204, msgHttp204}, {301, msgHttp301},
                                             {302, msgHttp302}, {305, msgHttp305}, {400, msgHttp400}, {401, msgHttp401},
                                             {404, msgHttp404}, {406, msgHttp406}, {407, msgHttp407}, {408, msgHttp408},
                                             {409, msgHttp409}, {414, msgHttp414}, {415, msgHttp415}, {500, msgHttp500},
                                             {501, msgHttp501}, {502, msgHttp502}, {503, msgHttp503}, {504, msgHttp504},
                                             {505, msgHttp505}};
    return lines;
}

} // namespace

void TConsole::HTTPcWorkBegin(QObject *, TWorkMode, std::int64_t countMax) {
    ui->CheckList->setCursor(Qt::WaitCursor);
    if (!FormProgress)
        return;
    FormProgress->SetPosition(0);
    FormProgress->SetMax(countMax);
    FormProgress->Dock(StatusBar, 1, 1);
    // The window is docked every time but shown only under this condition.
    if ((State == stJobRunning || Busy) && HTTPc.Tag() == 0)
        FormProgress->show();
}

void TConsole::HTTPcWork(QObject *, TWorkMode, std::int64_t count) {
    if (FormProgress && (State == stJobRunning || Busy) && HTTPc.Tag() == 0)
        FormProgress->SetPosition(count);
    if (State == stRefreshing)
        StatusBar->SetPanelText(1, Msg(msgRefreshing));
    else if (State == stJobRunning)
        StatusBar->SetPanelText(1, Msg(msgDownloading));
    // Pumping messages at each work event keeps the window painting and answering while the
    // transfer runs.
    if (auto *app = Application())
        app->ProcessMessages();
}

void TConsole::HTTPcWorkEnd(QObject *, TWorkMode) {
    // A failure while restoring the cursor or closing the window is kept and raised again after
    // the status text, so the response's line is still shown.
    std::exception_ptr error;
    try {
        ui->CheckList->unsetCursor();
        if (FormProgress && !FormProgress->isHidden())
            FormProgress->close();
    } catch (...) {
        error = std::current_exception();
    }
    // For example, 404 shows msgHttp404, while a code the table lacks, such as 403, leaves panel
    // 1's text as it was.
    const auto line = StatusLines().find(HTTPc.ResponseCode());
    if (line != StatusLines().end())
        StatusBar->SetPanelText(1, Msg(line->second));
    if (error)
        std::rethrow_exception(error);
}
