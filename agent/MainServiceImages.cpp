#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "shared/ImageSetFile.h"

#include <QMenu>

#include <algorithm>
#include <utility>

// The image set at start-up: the checked entries become the picture list, the
// combo's entries and one tray-menu entry each.

using namespace platform;

namespace {

// Picture entries beyond this number go into submenus of this many entries
// each: a menu takes each entry added to it in a time that grows with the
// entries it already holds, so one flat menu of a very large set would take
// minutes to build.
constexpr std::size_t MenuGroupSize = 1000;

void RequestEnd() {
    if (auto *app = Application())
        app->Terminate();
}

} // namespace

void TMainForm::LoadImageSet() {
    std::vector<std::string> lines;
    try {
        if (!Cfg.FileInUse.empty()) {
            // Only regular files are read, within the limits both programs keep.
            lines = ReadImageSetLines(Cfg.FileInUse);
        } else if (Cfg.Theme.empty()) {
            if (MessageDlg(m_noPicturesText, TMsgDlgType::mtInformation, mbOK) == mrOk)
                RequestEnd();
        }
    } catch (const EImageSetTooLarge &e) {
        // The set is refused, and the box says why.
        MessageDlg(Msg(msgSetUnreadable) + "\r" + e.what(), TMsgDlgType::mtError, mbOK);
        RequestEnd();
        lines.clear();
    } catch (const std::exception &) {
        MessageDlg(Msg(msgSetUnreadable), TMsgDlgType::mtError, mbOK);
        RequestEnd();
        lines.clear();
    }
    BuildPictureList(std::move(lines));
}

void TMainForm::BuildPictureList(std::vector<std::string> lines) {
    Images.clear();
    m_menuLines.clear();
    std::vector<TCheckedImageLine> checked = CheckedImageLines(lines);
    // The file's lines are not needed any more.
    std::vector<std::string>().swap(lines);
    Images.reserve(checked.size());
    m_menuLines.reserve(checked.size());
    for (TCheckedImageLine &line : checked) {
        Images.push_back(std::move(line.Entry));
        m_menuLines.push_back(line.Line);
    }
    ui->WallpaperList->SetItems(Images);
    // A set of up to MenuGroupSize checked entries has them all after N1;
    // a larger one has one submenu after N1 for each MenuGroupSize entries,
    // named by the positions of its first and last entry in the list. A
    // submenu gets its entries when it is first opened: a menu entry costs
    // a couple of kilobytes, and most of a large set's submenus are never
    // opened.
    if (checked.size() <= MenuGroupSize) {
        AddPictureEntries(Popup, 0, checked.size());
        return;
    }
    for (std::size_t first = 0; first < checked.size(); first += MenuGroupSize) {
        const std::size_t end = std::min(first + MenuGroupSize, checked.size());
        auto *menu = new QMenu(QString("%1 - %2").arg(first + 1).arg(end), Popup);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, first, end] {
            if (menu->isEmpty())
                AddPictureEntries(menu, first, end);
        });
        Popup->addMenu(menu);
    }
}

void TMainForm::AddPictureEntries(QMenu *menu, std::size_t first, std::size_t end) {
    QList<QAction *> entries;
    entries.reserve(static_cast<qsizetype>(end - first));
    for (std::size_t i = first; i < end; ++i) {
        const QString entry = QString::fromStdString(Images[i]);
        // The caption shows every "&" as it is; the entry itself travels in
        // the item's data.
        auto *item = new QAction(QString(entry).replace('&', "&&"), menu);
        item->setObjectName(QString("MenuItem_%1").arg(m_menuLines[i]));
        item->setData(entry);
        connect(item, &QAction::triggered, this,
                [this, item] { Guarded(this, [this, item] { MenuItemAction(item); }); });
        entries.push_back(item);
    }
    menu->addActions(entries);
}
