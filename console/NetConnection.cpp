/*
 * Runs the console's settings refresh. Execute guards it with the console state and a transfer
 * time limit. RefreshSettings picks the local mode, which loads the settings file of the program
 * folder, or the download mode, which fetches and stores it. Online, the home page is opened and
 * the three pictures are fetched, each replacing its previous file. Afterwards the extensions and
 * the Themes menu are set and the banner is reloaded. BannerFile, MiniBannerFile and
 * DownloadPicFile carry the picture names from one refresh to the next.
 */
#include "console/NetConnection.h"

#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "ui_Main.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/MemoryStream.h"
#include "platform/gui/Application.h"
#include "platform/gui/PlainText.h"
#include "shared/InstallationId.h"
#include "shared/LocalPictureName.h"
#include "shared/SettingsPicture.h"
#include "shared/SettingsReply.h"
#include "shared/UnattendedTransfer.h"
#include "shared/WallpaperApply.h"
#include "shared/xml_def.h"

#include <QPixmap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace platform;

namespace {

// Loads a picture file into the banner; raises when it cannot.
void LoadBanner(QLabel *banner, const std::string &file) {
    // A missing banner label raises like any other failure, so every caller handles it in its
    // catch block.
    if (!banner)
        throw EInvalidGraphic("The banner is gone");
    // Checked before loading so that the message carries the system's reason; an unreadable file
    // raises EFOpenError, not the format error.
    if (::access(file.c_str(), R_OK) != 0)
        throw EFOpenError("Cannot open file \"" + file + "\". " + std::strerror(errno));
    QPixmap picture;
    // An empty name or a folder name cannot be a picture; a failed QPixmap::load covers unknown
    // formats.
    if (file.empty() || file.back() == '/' || !picture.load(QString::fromStdString(file)))
        throw EInvalidGraphic("Unsupported picture format: " + file);
    banner->setPixmap(picture);
}

} // namespace

TNetConnection::TNetConnection(TConsole &console, bool createSuspended)
    : platform::TThread(createSuspended), m_console(console) {}

void TNetConnection::Execute() {
    TConsole &c = m_console;
    // A state below stIdle or a busy console means another job owns the transfer client, so the
    // refresh is skipped with a status message, not queued.
    if (c.State < stIdle || c.Busy) {
        c.StatusBar->SetPanelText(1, c.Msg(msgBusy));
        return;
    }
    c.State = stRefreshing;
    c.StatusBar->SetPanelText(1, c.Msg(msgWait));
    // Nobody watches these transfers: each has an overall time limit.
    const TTransferTimeLimit limit(c.HTTPc, UnattendedTransferLimitMs());
    try {
        // Passing this rather than the console as Caller selects the download mode.
        RefreshSettings(this);
    } catch (...) {
        // State returns to stIdle also when an exception escapes, so later refreshes and jobs are
        // not refused as busy.
        c.State = stIdle;
        throw;
    }
    c.State = stIdle;
}

void TNetConnection::ComputePictureNames() {
    const std::string folder = TConsole::GetAppFilePath();
    auto xml = m_console.Settings();
    BannerFile = LocalPictureFile(folder, xml->Get_Banner()->Get_Picture());
    MiniBannerFile = LocalPictureFile(folder, xml->Get_Minibanner()->Get_Picture());
    DownloadPicFile = LocalPictureFile(folder, xml->Get_Systargets()->Get_Downloadpic());
}

void TNetConnection::LocalMode() {
    TConsole &c = m_console;
    const std::string folder = TConsole::GetAppFilePath();
    try {
        // Any failure from the document load to the last picture name is reported once with the
        // local-settings message; names already set by then stay.
        c.ConfigXML = LoadSettingsDocument(folder + SettingsFileName);
        BannerFile = LocalPictureFile(folder, c.ConfigXML->Get_Banner()->Get_Picture());
        LoadBanner(c.ui->Banner, BannerFile);
        ProcessPendingEvents();
        MiniBannerFile = LocalPictureFile(folder, c.ConfigXML->Get_Minibanner()->Get_Picture());
        DownloadPicFile = LocalPictureFile(folder, c.ConfigXML->Get_Systargets()->Get_Downloadpic());
    } catch (...) {
        MessageDlg(Format(c.Msg(msgLocalSettingsFailed), {"\r"}), TMsgDlgType::mtError, mbOK);
    }
}

void TNetConnection::ReplaceSettingsFile(const TMemoryStream &stream, const std::string &file) {
    // The reply takes the place of the settings file only once it has loaded
    // as a settings document: an error page or a cut reply leaves the old file.
    ReplaceSettingsFileWith(std::string_view(reinterpret_cast<const char *>(stream.Memory()), stream.Size()), file);
}

bool TNetConnection::DownloadMode(TMemoryStream &stream) {
    TConsole &c = m_console;
    try {
        // Disconnecting first means no connection from an earlier transfer is reused for this one.
        c.HTTPc.Disconnect();
        c.HTTPc.Connect();
        c.StatusBar->SetPanelText(1, c.Msg(msgRefreshing));
        c.HTTPc.Request().UserAgent = ConsoleUserAgent;
        auto xml = c.Settings();
        const std::string host = xml->Get_Systargets()->Get_Host();
        c.HTTPc.Get(xml->Get_Systargets()->Get_Netfile(), stream);
        ProcessPendingEvents();
        // The counter request is sent without keeping its reply.
        c.HTTPc.Get(CounterRequestUrl(host, InstallationId(), false));
        ProcessPendingEvents();
        const std::string file = TConsole::GetAppFilePath() + SettingsFileName;
        // A reply of at most one byte leaves the existing file, which is then loaded as before.
        if (stream.Size() > 1)
            ReplaceSettingsFile(stream, file);
        c.ConfigXML = LoadSettingsDocument(file);
        // Rewound because the same stream is passed on to the picture downloads.
        stream.SetPosition(0);
        ComputePictureNames();
        Refreshed = true;
        // Emptied so that RefreshSettings rebuilds the Themes menu from the new document.
        c.ui->Temas->clear();
        return true;
    } catch (...) {
        c.HTTPc.Disconnect();
        c.StatusBar->SetPanelText(1, c.Msg(msgRefreshFailed));
        c.State = stIdle;
        // Left false so that the watcher's next pass runs the refresh again.
        Refreshed = false;
        ProcessPendingEvents();
        return false;
    }
}

void TNetConnection::DownloadPicture(TMemoryStream &stream, const std::string &url, const std::string &file,
                                     const std::string &oldFile, bool isBanner) {
    // An empty URL means the settings name no such picture: nothing is fetched or removed.
    if (url.empty())
        return;
    // Once the console is ending, no new transfer may hold its end up.
    if (const auto *app = platform::Application(); app && app->Terminated())
        return;
    TConsole &c = m_console;
    try {
        // A refused name: nothing is fetched, written or deleted under it.
        FetchSettingsPicture(c.HTTPc, stream, url, file);
        if (isBanner) {
            LoadBanner(c.ui->Banner, file);
            SetPlainToolTip(c.ui->Banner, c.Settings()->Get_Banner()->Get_Hint());
        }
        // Reached only after the new picture was fetched (and, for the banner, shown), so a failed
        // download keeps the previous file.
        RemoveReplacedPicture(file, oldFile);
    } catch (...) {
        // A transfer the console's end cut short is no failure.
        if (!c.Ending())
            Beep();
    }
}

void TNetConnection::OnlineSteps(TMemoryStream &stream, const std::string &oldBanner, const std::string &oldMiniBanner,
                                 const std::string &oldDownloadPic) {
    TConsole &c = m_console;
    if (c.ui->Notebook->currentIndex() != 1)
        c.ui->Notebook->setCurrentIndex(1);
    auto xml = c.Settings();
    c.BrowserNavigate(xml->Get_Systargets()->Get_Homeurl());
    // Each picture's failure is caught inside DownloadPicture, so one failed download does not
    // stop the next.
    DownloadPicture(stream, xml->Get_Banner()->Get_Picture(), BannerFile, oldBanner, true);
    DownloadPicture(stream, xml->Get_Minibanner()->Get_Picture(), MiniBannerFile, oldMiniBanner, false);
    DownloadPicture(stream, xml->Get_Systargets()->Get_Downloadpic(), DownloadPicFile, oldDownloadPic, false);
    c.StatusBar->SetPanelText(1, c.Msg(msgUpdated));
}

void TNetConnection::RefreshSettings(const void *Caller) {
    TConsole &c = m_console;
    auto stream = std::make_unique<TMemoryStream>();
    // Saved before either mode recomputes the names, so that DownloadPicture can remove the files
    // of the previous settings.
    const std::string oldBanner = BannerFile;
    const std::string oldMiniBanner = MiniBannerFile;
    const std::string oldDownloadPic = DownloadPicFile;
    // Only the console as Caller gives the local mode; a failed download ends the refresh here.
    if (Caller == &c)
        LocalMode();
    else if (!DownloadMode(*stream))
        return;
    if (Connected)
        OnlineSteps(*stream, oldBanner, oldMiniBanner, oldDownloadPic);
    // Two separate blocks, so a failure while setting the menu does not stop the banner reload;
    // each failure only beeps.
    try {
        Extensions = SplitExtensions(c.Settings()->Get_Systargets()->Get_Extensions());
        if (c.ui->Temas->actions().isEmpty())
            c.SetMenuThemes();
    } catch (...) {
        Beep();
    }
    try {
        // Cleared first, so a load that fails leaves an empty banner rather than the old picture.
        if (c.ui->Banner)
            c.ui->Banner->clear();
        LoadBanner(c.ui->Banner, BannerFile);
        SetPlainToolTip(c.ui->Banner, c.Settings()->Get_Banner()->Get_Hint());
    } catch (...) {
        Beep();
    }
}
