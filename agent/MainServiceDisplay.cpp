/*
 * Shows the agent's settings in the main window. The connection, schedule and order rules become
 * their message texts, and the last change shows its date and time. The picture combo and the tray
 * hint follow the current picture, which is looked up in the combo by name, ignoring case. A match
 * shows the set file and a numbered entry; no match shows the theme instead.
 */
#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "agent/DisplayText.h"

#include "ui_MainService.h"

#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/gui/TrayIcon.h"

// The window's value labels, the combo's edit text and the tray hint, filled
// from Cfg and the picture list.

using namespace platform;

namespace {

void SetText(QLabel *label, const std::string &text) { label->setText(QString::fromStdString(text)); }

} // namespace

void TMainForm::UpdateDisplay() {
    // A value outside the known cases leaves the label's earlier text unchanged, and the same
    // holds for the two switches below.
    switch (Cfg.ConType) {
    case 0: SetText(ui->ConType, Msg(msgConNone)); break;
    case 1: SetText(ui->ConType, Msg(msgConDialUp)); break;
    case 2: SetText(ui->ConType, Msg(msgConNetwork)); break;
    case 3: SetText(ui->ConType, Msg(msgConProxy)); break;
    case 4: SetText(ui->ConType, Msg(msgHighSpeed)); break;
    default: break;
    }
    switch (Cfg.Action) {
    case 0: SetText(ui->Atualization, Msg(msgAtStart)); break;
    case 1: SetText(ui->Atualization, Msg(msgDaily)); break;
    case 2: SetText(ui->Atualization, Format(Msg(msgEveryHours), {Cfg.TimeLenght})); break;
    case 3: SetText(ui->Atualization, Msg(msgWeekly)); break;
    case 4: SetText(ui->Atualization, Msg(msgOnConnect)); break;
    default: break;
    }
    switch (Cfg.Order) {
    case 0: SetText(ui->Order, Msg(msgSequential)); break;
    case 1: SetText(ui->Order, Msg(msgRandom)); break;
    default: break;
    }
    SetText(ui->LastUpdate, Format(Msg(msgLastChange), {DateToStr(Cfg.LastAplly), TimeToStr(Cfg.LastAplly)}));

    const QString current = QString::fromStdString(Cfg.CurrentIMG);
    int shown = -1;
    // The loop stops at the first match that ignores case, so when names repeat, the earliest
    // entry is selected.
    for (int i = 0; i < ui->WallpaperList->Count() && shown < 0; ++i)
        if (ui->WallpaperList->itemText(i).compare(current, Qt::CaseInsensitive) == 0)
            shown = i;
    // The list's selection follows the current picture (none for a theme
    // picture), so it never holds a stale entry.
    ui->WallpaperList->SetItemIndex(shown);
    if (shown < 0) {
        SetText(ui->Lbl_FileUse, Msg(msgThemeInUse));
        TrayIcon->SetHint(Msg(msgThemeInUse) + " " + Cfg.Theme + ".");
        SetText(ui->FileInUse, Cfg.Theme);
        ui->WallpaperList->SetText(Cfg.Theme);
    } else {
        SetText(ui->FileInUse, ShortenPathForDisplay(Cfg.FileInUse));
        TrayIcon->SetHint(Msg(msgFileInUse) + " " + Cfg.CurrentIMG + ".");
        std::string entry = "[";
        // The stored position counts from zero and is shown from one, so position 2 gives the
        // prefix "[3]". Widening to long long keeps the +1 from overflowing.
        entry.append(std::to_string(static_cast<long long>(Cfg.CurrentImgPos) + 1)).append("]");
        entry.append(ShortenPathForDisplay(Cfg.CurrentIMG));
        ui->WallpaperList->SetText(entry);
    }
    SetText(ui->ImagesAvailable, std::to_string(Images.size()));
}
