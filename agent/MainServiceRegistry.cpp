#include "agent/MainService.h"

#include "platform/DateTime.h"
#include "shared/ConfigRegistry.h"

#include <array>

// The shared values the agent reads at start-up, and the four it writes back
// after each change.

using namespace platform;

namespace {

constexpr std::array<TDesignedLine, 18> Designed = {{
    {"cfg_Action", "0", "Integer"},
    {"cfg_TimeLenght", "0", "Integer"},
    {"cfg_Order", "0", "Integer"},
    {"cfg_ProxyIP", " ", "String"},
    {"cfg_ProxyPort", "0", "Integer"},
    {"cfg_CurrentIMG", " ", "String"},
    {"cfg_CurrentImgPos", "0", "Integer"},
    {"cfg_LastAplly", "35065", "DateTime"},
    {"cfg_FileInUse", " ", "String"},
    {"cfg_ConType", "0", "Integer"},
    {"cfg_Activate", "False", "Boolean"},
    {"cfg_UseDefaultImage", "False", "Boolean"},
    {"cfg_IEProxyAuto", "False", "Boolean"},
    {"cfg_Silent", "False", "Boolean"},
    {"cfg_Priority", "0", "Integer"},
    {"cfg_LastImageError", "0", "Integer"},
    {"cfg_theme", " ", "String"},
    {"cfg_lang", " ", "String"},
}};

enum Line {
    lnAction, lnTimeLenght, lnOrder, lnProxyIP, lnProxyPort, lnCurrentIMG, lnCurrentImgPos, lnLastAplly,
    lnFileInUse, lnConType, lnActivate, lnUseDefaultImage, lnIEProxyAuto, lnSilent, lnPriority,
    lnLastImageError, lnTheme, lnLang,
};

} // namespace

std::vector<std::string> TMainForm::DesignedRegistryLines() { return DesignedLines(Designed); }

void TMainForm::LoadRegistry() {
    for (std::size_t n = 0; n < Designed.size(); ++n)
        ReadConfigLine(WinRegistry, n, Cfg);
}

void TMainForm::UpdateWinRegistry() {
    // Typed writes, stored together: a picture text may hold any character,
    // and a reader never sees the current picture of one change beside the
    // position of another. The time keeps whole seconds, as its text form did.
    const TDateTime lastAplly = StrToDateTime(DateTimeToStr(Cfg.LastAplly));
    WinRegistry.WriteTogether([&](TRegistry &registry) {
        registry.WriteString(Designed[lnCurrentIMG].name, Cfg.CurrentIMG);
        registry.WriteInteger(Designed[lnCurrentImgPos].name, Cfg.CurrentImgPos);
        registry.WriteDateTime(Designed[lnLastAplly].name, lastAplly);
        registry.WriteInteger(Designed[lnLastImageError].name, Cfg.LastImageError);
    });
}

void TMainForm::SetDataTimeOnConfig() { Cfg.LastAplly = Now(); }
