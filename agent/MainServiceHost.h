/*
 * Adapts the main form to the wallpaper job's host interface by holding a reference to it. Every
 * override forwards to the form, so the form must outlive this object.
 */
#pragma once
// The main window as the wallpaper job and its recovery see it.

#include "agent/WallPaperHost.h"

class TMainForm;

class TMainServiceHost : public TWallPaperHost {
public:
    explicit TMainServiceHost(TMainForm &form) : m_form(form) {}

    TConfig &Cfg() override;
    const std::vector<std::string> &Images() const override;
    platform::TIdHTTP &HTTPc() override;
    const TMessageTable &Messages() const override;
    std::uint8_t State() const override;
    void SetState(std::uint8_t state) override;
    std::string &RequestedImage() override;
    bool &ThemeUrlTried() override;
    bool SetImageAndPos() override;
    std::vector<std::string> Extensions() override;
    std::string SiteHost() override;
    void SetActivity(const std::string &text) override;
    void SetBusyCursor(bool busy) override;
    void UpdateDisplay() override;
    void UpdateWinRegistry() override;
    bool Starting() const override;
    bool Ending() const override;
    void RequestEnd() override;

private:
    // Not owned: it is bound once at construction and never reseated.
    TMainForm &m_form;
};
