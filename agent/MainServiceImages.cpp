#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "shared/ImageSetFile.h"

#include <QMenu>

#include <filesystem>

// The image set at start-up: the checked entries become the picture list, the
// combo's entries and one tray-menu entry each.

using namespace platform;

namespace {

// An image set is a short text file; anything larger, or anything but a
// regular file (a device, a pipe, a folder), is not read.
constexpr std::uintmax_t MaxImageSetBytes = 4u * 1024u * 1024u;

std::vector<std::string> ReadAgentImageSet(const std::string &path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        SetLastError(ERROR_ACCESS_DENIED_CODE);
        throw EFOpenError("Cannot open file \"" + path + "\". Not a regular file");
    }
    if (!ec && std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) > MaxImageSetBytes &&
        !ec) {
        SetLastError(ERROR_INVALID_DATA_CODE);
        throw EFOpenError("Cannot open file \"" + path + "\". File too large");
    }
    return ReadImageSetLines(path);
}

void RequestEnd() {
    if (auto *app = Application())
        app->Terminate();
}

} // namespace

void TMainForm::LoadImageSet() {
    std::vector<std::string> lines;
    try {
        if (!Cfg.FileInUse.empty()) {
            lines = ReadAgentImageSet(Cfg.FileInUse);
        } else if (Cfg.Theme.empty()) {
            if (MessageDlg(m_noPicturesText, TMsgDlgType::mtInformation, mbOK) == mrOk)
                RequestEnd();
        }
    } catch (const std::exception &) {
        MessageDlg(Msg(msgSetUnreadable), TMsgDlgType::mtError, mbOK);
        RequestEnd();
        lines.clear();
    }
    BuildPictureList(lines);
}

void TMainForm::BuildPictureList(const std::vector<std::string> &lines) {
    Images.clear();
    for (const TCheckedImageLine &checked : CheckedImageLines(lines)) {
        const QString entry = QString::fromStdString(checked.Entry);
        ui->WallpaperList->AddItem(checked.Entry);
        Images.push_back(checked.Entry);
        // The caption shows every "&" as it is; the entry itself travels in
        // the item's data.
        auto *item = new QAction(QString(entry).replace('&', "&&"), Popup);
        item->setObjectName(QString("MenuItem_%1").arg(checked.Line));
        item->setData(entry);
        connect(item, &QAction::triggered, this,
                [this, item] { Guarded(this, [this, item] { MenuItemAction(item); }); });
        Popup->addAction(item);
    }
}
