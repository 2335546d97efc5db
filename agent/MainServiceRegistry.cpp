#include "agent/MainService.h"

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "shared/ConfigRegistry.h"

// The shared values the agent reads at start-up, and the four it writes back
// after each change.

using namespace platform;

namespace {

// The agent has no line for the mail user.
const std::vector<TDesignedLine> &Designed() {
    static const std::vector<TDesignedLine> lines = ConfigDesigns("cfg_MailUser");
    return lines;
}

} // namespace

std::vector<std::string> TMainForm::DesignedRegistryLines() { return DesignedLines(Designed()); }

void TMainForm::LoadRegistry() {
    // A value that another program's lock kept from being read is no value:
    // the agent does not run its rules on defaults in its place. Its start
    // stops with the store's error, and nothing is written.
    std::optional<std::string> unread;
    for (std::size_t n = 0; n < Designed().size(); ++n)
        if (ReadConfigLine(WinRegistry, n, Cfg) == TLineRead::Busy && !unread)
            unread = Designed()[n].name;
    if (unread)
        throw ERegistryBusy("Failed to get data for '" + *unread + "'");
}

void TMainForm::UpdateWinRegistry() {
    // Typed writes, stored together: a picture text may hold any character,
    // and a reader never sees the current picture of one change beside the
    // position of another. The time keeps whole seconds, as its text form did.
    const TDateTime lastAplly = StrToDateTime(DateTimeToStr(Cfg.LastAplly));
    WinRegistry.WriteTogether([&](TRegistry &registry) {
        registry.WriteString("cfg_CurrentIMG", Cfg.CurrentIMG);
        registry.WriteInteger("cfg_CurrentImgPos", Cfg.CurrentImgPos);
        registry.WriteDateTime("cfg_LastAplly", lastAplly);
        registry.WriteInteger("cfg_LastImageError", Cfg.LastImageError);
    });
}

void TMainForm::SetDataTimeOnConfig() { Cfg.LastAplly = Now(); }
