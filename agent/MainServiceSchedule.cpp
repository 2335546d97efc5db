#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "agent/PictureChoice.h"
#include "agent/ScheduleRules.h"
#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include "platform/DateTime.h"
#include "platform/gui/Application.h"
#include "shared/UnattendedTransfer.h"
#include "shared/xml_def.h"

#include <QAction>

// The schedule step of the scheduler's pass with its five rules, the three
// changes the user asks for at once, and the next-picture choice.

namespace {

void RequestEnd() {
    // Takes effect once the main loop is back: the handler that asked runs to its end.
    if (auto *app = platform::Application())
        app->Terminate();
}

} // namespace

TMainForm::TJobNesting::TJobNesting(TMainForm &form) : m_form(form) { ++m_form.m_jobNesting; }

TMainForm::TJobNesting::~TJobNesting() { --m_form.m_jobNesting; }

void TMainForm::RunJob() {
    if (!WallPaperJob)
        return;
    // Counted while it is on the stack, together with the recovery it hands
    // its failure to: a pass run from a box of that recovery starts no job.
    TJobNesting nesting(*this);
    WallPaperJob->Execute();
}

void TMainForm::RunSchedule() {
    if (State < stIdle || m_jobNesting > 0) {
        ConStatus->SetPanelText(1, Msg(msgBusy));
        return;
    }
    switch (Cfg.Action) {
    case schedule::srOnStart: UpdateOnStart(); break;
    case schedule::srToday: UpdateToday(); break;
    case schedule::srOnTime: UpdateOnTime(); break;
    case schedule::srThisWeek: UpdateThisWeck(); break;
    case schedule::srOnConnect: UpdateOnConect(); break;
    default: break;
    }
}

void TMainForm::ApplyRule(std::int32_t rule) {
    const schedule::TScheduleDecision d =
        schedule::DecideSchedule({rule, Cfg.TimeLenght, Cfg.LastAplly, platform::Now(), Connected, OnConnectPending});
    if (d.change) {
        // No user watches a scheduled change: its picture downloads, and those
        // of its recovery, fail as network failures when too slow or too long.
        const TPictureDownloadLimits limits = UnattendedPictureLimits();
        const platform::TTransferTimeLimit limit(HTTPc, limits.overallMs, limits.lowSpeedBytesPerSecond,
                                                 limits.lowSpeedSeconds);
        RunJob();
    }
    if (d.connectionServed)
        OnConnectPending = false;
    if (d.endProgram)
        RequestEnd();
}

void TMainForm::UpdateOnStart() { ApplyRule(schedule::srOnStart); }
void TMainForm::UpdateToday() { ApplyRule(schedule::srToday); }
void TMainForm::UpdateOnTime() { ApplyRule(schedule::srOnTime); }
void TMainForm::UpdateThisWeck() { ApplyRule(schedule::srThisWeek); }
void TMainForm::UpdateOnConect() { ApplyRule(schedule::srOnConnect); }

void TMainForm::UpDateConStatus() { ConStatus->SetPanelText(1, ""); }

bool TMainForm::SetImageAndPos() {
    TPictureChoice choice(Images, Cfg);
    return choice.Choose(Connected, Host().SiteHost(), ThemeUrlTried) != TPictureChoice::Nothing;
}

// The changes the user asks for at once. Each runs the wallpaper job; after a
// start-up that stopped before the job existed, they do nothing.

void TMainForm::AtualizaragoraClick(QObject *) { RunJob(); }

void TMainForm::MenuItemAction(QAction *sender) {
    if (!WallPaperJob || !sender)
        return;
    RequestedImage = sender->data().toString().toStdString();
    struct Clear {
        ~Clear() { RequestedImage.clear(); }
    } clear;
    RunJob();
}

void TMainForm::WallpaperListCloseUp(QObject *) {
    // Only an entry the user chose in this opening of the list is asked for:
    // closing it without a choice requests nothing.
    const int index = ui->WallpaperList->ChosenIndex();
    if (!WallPaperJob || index < 0)
        return;
    RequestedImage = ui->WallpaperList->Item(index);
    RunJob();
}
