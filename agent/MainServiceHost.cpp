/*
 * Answers each request of the wallpaper job through the main form. Settings, picture list, HTTP
 * client and state are the form's own members, returned by reference so the job changes them in
 * place. The requested image and the theme-address flag are process-wide variables. Extensions and
 * site host come from the settings document, read again at each call.
 */
#include "agent/MainServiceHost.h"

#include "agent/MainService.h"

#include "platform/gui/Application.h"
#include "shared/xml_def.h"

TConfig &TMainServiceHost::Cfg() { return m_form.Cfg; }
const std::vector<std::string> &TMainServiceHost::Images() const { return m_form.Images; }
platform::TIdHTTP &TMainServiceHost::HTTPc() { return m_form.HTTPc; }
const TMessageTable &TMainServiceHost::Messages() const { return m_form.StrCollection; }
std::uint8_t TMainServiceHost::State() const { return m_form.State; }
void TMainServiceHost::SetState(std::uint8_t state) { m_form.State = state; }
std::string &TMainServiceHost::RequestedImage() { return ::RequestedImage; }
bool &TMainServiceHost::ThemeUrlTried() { return ::ThemeUrlTried; }

bool TMainServiceHost::SetImageAndPos() { return m_form.SetImageAndPos(); }

// Without a loaded settings document the job gets an empty list rather than an error.
std::vector<std::string> TMainServiceHost::Extensions() {
    // Read from the settings document at each job.
    if (!m_form.ConfigXML)
        return {};
    return SplitExtensions(m_form.ConfigXML->Get_Systargets()->Get_Extensions());
}

std::string TMainServiceHost::SiteHost() {
    return m_form.ConfigXML ? m_form.ConfigXML->Get_Systargets()->Get_Host() : std::string();
}

// Activity text goes to the status bar's second panel, beside the connection text of panel 0.
void TMainServiceHost::SetActivity(const std::string &text) { m_form.ConStatus->SetPanelText(1, text); }

void TMainServiceHost::SetBusyCursor(bool busy) {
    if (busy)
        m_form.setCursor(Qt::WaitCursor);
    else
        m_form.unsetCursor();
}

void TMainServiceHost::UpdateDisplay() { m_form.UpdateDisplay(); }
void TMainServiceHost::UpdateWinRegistry() { m_form.UpdateWinRegistry(); }
bool TMainServiceHost::Starting() const { return m_form.Starting(); }

bool TMainServiceHost::Ending() const { return m_form.Ending(); }

void TMainServiceHost::RequestEnd() {
    if (auto *app = platform::Application())
        app->Terminate();
}
