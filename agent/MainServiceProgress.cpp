#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "platform/gui/Application.h"
#include "shared/Unt_Progress.h"

#include <algorithm>
#include <map>

// The download-progress window and the HTTP status texts of every transfer,
// from the HTTP client's work events. The picture combo is disabled while a
// transfer runs.

using namespace platform;

namespace {

// HTTP status code -> message line; any other code has no text.
const std::map<int, int> &StatusLines() {
    static const std::map<int, int> lines = {
        {203, msgHttp203}, {204, msgHttp204}, {301, msgHttp301}, {302, msgHttp302}, {305, msgHttp305},
        {400, msgHttp400}, {401, msgHttp401}, {404, msgHttp404}, {406, msgHttp406}, {407, msgHttp407},
        {408, msgHttp408}, {409, msgHttp409}, {414, msgHttp414}, {415, msgHttp415}, {500, msgHttp500},
        {501, msgHttp501}, {502, msgHttp502}, {503, msgHttp503}, {504, msgHttp504}, {505, msgHttp505}};
    return lines;
}

} // namespace

void TMainForm::SetUpProgress() {
    // The work events run inside the transfer.
    HTTPc.SetOnWorkBegin([this](TIdHTTP &, TWorkMode mode, std::int64_t total) { HTTPcWorkBegin(this, mode, total); });
    HTTPc.SetOnWork([this](TIdHTTP &, TWorkMode mode, std::int64_t count) { HTTPcWork(this, mode, count); });
    HTTPc.SetOnWorkEnd([this](TIdHTTP &, TWorkMode mode) { HTTPcWorkEnd(this, mode); });
}

void TMainForm::HTTPcWorkBegin(QObject *, TWorkMode, std::int64_t countMax) {
    try {
        if (FormProgress && State == stJobRunning && !Cfg.Silent && HTTPc.Tag() == 0) {
            // Over the activity panel, which moves right by what a larger
            // font adds to the connection panel's designed 150.
            if (isVisible() && !isMinimized())
                FormProgress->Dock(ConStatus, 152 + std::max(0, ConStatus->PanelWidth(0) - 150), 1);
            else
                FormProgress->Float(5, 5, true);
        }
        ui->WallpaperList->setEnabled(false);
        if (FormProgress) {
            FormProgress->SetMax(countMax);
            // Each transfer starts its bar from the beginning.
            FormProgress->SetPosition(0);
            if (Refreshed)
                FormProgress->show();
        }
    } catch (...) {
        ui->WallpaperList->setEnabled(true);
    }
}

void TMainForm::HTTPcWork(QObject *, TWorkMode, std::int64_t count) {
    if (FormProgress && FormProgress->isVisible() && State == stJobRunning)
        FormProgress->SetPosition(count);
    if (auto *app = Application())
        app->ProcessMessages();
}

void TMainForm::HTTPcWorkEnd(QObject *, TWorkMode) {
    if (FormProgress && !FormProgress->isHidden())
        FormProgress->close();
    const std::string kept = ConStatus->PanelText(1);
    try {
        const auto line = StatusLines().find(HTTPc.ResponseCode());
        if (line != StatusLines().end())
            ConStatus->SetPanelText(1, Msg(line->second));
        ui->WallpaperList->setEnabled(true);
    } catch (...) {
        ConStatus->SetPanelText(1, kept);
        ui->WallpaperList->setEnabled(true);
    }
}
