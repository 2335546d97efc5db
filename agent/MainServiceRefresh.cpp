#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Format.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/gui/PlainText.h"
#include "platform/net/WebAddress.h"
#include "shared/LocalPictureName.h"
#include "shared/SettingsPicture.h"
#include "shared/SettingsReply.h"
#include "shared/UnattendedTransfer.h"
#include "shared/xml_def.h"

#include <algorithm>
#include <cctype>

// Once per online period: the settings file, the mini banner and the download
// picture from the site, then the offer of a new version.

using namespace platform;

namespace {

// The version text without the word "Versão " (any letter case).
std::string BareVersion(const std::string &versionText) {
    static const std::string word = "versão ";
    std::string lower = versionText;
    // Only ASCII letters change case here; "ã" is matched as written or in
    // its upper-case form below.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string result;
    for (std::size_t i = 0; i < versionText.size();) {
        const std::string_view at(lower.data() + i, lower.size() - i);
        if (at.starts_with(word) || at.starts_with("versÃo ")) {
            i += word.size();
            continue;
        }
        result += versionText[i++];
    }
    return result;
}

} // namespace

void TMainForm::SetPictureNames() {
    const std::string folder = GetAppFilePath();
    // A name the site chooses never reaches outside the folder or over one
    // of the programs' own files (an empty name: nothing is fetched).
    MiniBannerFile = LocalPictureFile(folder, ConfigXML->Get_Minibanner()->Get_Picture());
    DownloadPicFile = LocalPictureFile(folder, ConfigXML->Get_Systargets()->Get_Downloadpic());
    // The default picture, an address or a local path, as the file gives it:
    // the job reads a local one like any local picture (regular files only,
    // decoded by the end of its name).
    DefaultImage = ConfigXML->Get_Systargets()->Get_Defaultimage();
}

void TMainForm::RefreshSettings() {
    HTTPc.Request().UserAgent = AgentUserAgent;
    if (State < stIdle) {
        ConStatus->SetPanelText(1, Msg(msgBusy));
        return;
    }
    ConStatus->SetPanelText(1, Msg(msgRefreshing));
    const std::string file = GetAppFilePath() + SettingsFileName;
    ConfigXML = LoadSettingsDocument(file);
    SetPictureNames();
    State = stRefreshing;
    if (!Connected) {
        State = stIdle;
        return;
    }
    bool succeeded = false;
    try {
        // Nobody watches these transfers: each has an overall time limit.
        const TTransferTimeLimit limit(HTTPc, UnattendedTransferLimitMs());
        const std::string oldMiniBanner = MiniBannerFile;
        const std::string oldDownloadPic = DownloadPicFile;
        MemStream->Clear();
        HTTPc.Disconnect();
        HTTPc.Connect();
        HTTPc.Get(ConfigXML->Get_Systargets()->Get_Netfile(), *MemStream);
        ProcessPendingEvents();
        MemStream->SetPosition(0);
        // The reply replaces the file only once it has loaded as a settings
        // document in memory; the old file stays otherwise.
        if (MemStream->Size() > 1)
            ReplaceSettingsFileWith(
                std::string_view(reinterpret_cast<const char *>(MemStream->Memory()), MemStream->Size()), file);
        ConfigXML = LoadSettingsDocument(file);
        SetPictureNames();
        SetPlainToolTip(ui->Image, ConfigXML->Get_Minibanner()->Get_Hint());
        Refreshed = true;
        const auto fetch = [&](const std::string &url, const std::string &local, const std::string &old) {
            // Once the agent is ending, no new transfer may hold its end up.
            if (url.empty() || Ending())
                return;
            try {
                FetchSettingsPicture(HTTPc, *MemStream, url, local);
                RemoveReplacedPicture(local, old);
            } catch (...) {
                MemStream->Clear();
                // A transfer the agent's end cut short is no failure.
                if (!Ending())
                    Beep();
            }
        };
        fetch(ConfigXML->Get_Minibanner()->Get_Picture(), MiniBannerFile, oldMiniBanner);
        fetch(ConfigXML->Get_Systargets()->Get_Downloadpic(), DownloadPicFile, oldDownloadPic);
        ConStatus->SetPanelText(1, Format(Msg(msgFinished), {" Setup"}));
        Refreshed = true;
        succeeded = true;
    } catch (...) {
        Refreshed = false;
        State = stIdle;
    }
    // A banner that cannot be shown costs a beep, not the rest of the
    // refresh; an ending agent shows none.
    if (!Ending() && !ConfigXML->Get_Minibanner()->Get_Picture().empty()) {
        try {
            ui->Image->LoadFromFile(MiniBannerFile);
            SetPlainToolTip(ui->Image, ConfigXML->Get_Minibanner()->Get_Hint());
        } catch (...) {
            Beep();
        }
    }
    MemStream->Clear();
    State = stIdle;
    OfferNewVersion(succeeded);
}

void TMainForm::OfferNewVersion(bool afterSuccess) {
    // Never while the agent ends: no box, and nothing written as declined.
    if (Ending())
        return;
    const std::string announced = ConfigXML->Get_Sysdef()->Get_Version();
    if (announced.empty() || FileDescriptor.FileVersion.find(announced) != std::string::npos)
        return;
    // While the online part keeps failing, the offer comes once, not at every
    // retry; a refresh that succeeds may offer again.
    if (!afterSuccess && m_offeredWhileFailing)
        return;
    m_offeredWhileFailing = !afterSuccess;
    std::string text = ConfigXML->Get_Systargets()->Get_Hint();
    std::replace(text.begin(), text.end(), '|', '\r');
    const int answer = MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbNo);
    // A box closed by the agent's end (Sair, a signal, the session's end) was
    // not answered: nothing is recorded as declined.
    if (Ending())
        return;
    if (answer == mrYes) {
        const std::string installer = ConfigXML->Get_Systargets()->Get_Installpack();
        if (IsHttpAddress(installer))
            ShellOpen(installer);
        return;
    }
    ConfigXML->Get_Sysdef()->Set_Version(BareVersion(FileDescriptor.FileVersion));
    ConfigXML->OwnerDocument()->SaveToFile(GetAppFilePath() + SettingsFileName);
}
