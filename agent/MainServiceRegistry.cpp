#include "agent/MainService.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/registry/Registry.h"
#include "shared/ConfigRegistry.h"

#include <memory>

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
    // One wait at most for another program's lock, however many values.
    TRegistryAction action;
    // A value that another program's lock kept from being read is no value:
    // the agent does not run its rules on defaults in its place. Its start
    // stops with the store's error, and nothing is written. So it does when
    // the store cannot be read at all, saying what is wrong with it.
    std::optional<std::string> unread;
    bool unreadable = false;
    std::unique_ptr<TRegistry> store;
    for (std::size_t n = 0; n < Designed().size(); ++n) {
        const TLineRead read = ReadConfigLine(WinRegistry, n, Cfg);
        if (read == TLineRead::Busy && !unread)
            unread = Designed()[n].name;
        if (read == TLineRead::Unreadable)
            unreadable = true;
        if (read != TLineRead::Failed)
            continue;
        // A missing value keeps its default: the console has not stored it
        // yet. A value the store holds but cannot give as the line's type
        // (a schedule rule stored as a text, say) is no value either: with a
        // default in its place the agent would change the wallpaper by the
        // at-start rule and end, silently. The read again raises the store's
        // own error for it ("Invalid data type for '%s'"), which stops the
        // start-up and is shown.
        if (!store) {
            store = std::make_unique<TRegistry>();
            const std::string &path = WinRegistry.Path();
            if (!store->OpenKey(path.starts_with('\\') ? path.substr(1) : path, false))
                continue;
        }
        if (store->HasCurrentKey() && store->ValueExists(Designed()[n].name)) {
            WinRegistry.ReadValue(WinRegistry.RegistryLines()[n]);
            // Readable now after all: taken as any other value.
            ReadConfigLine(WinRegistry, n, Cfg);
        }
    }
    m_storeRenewals = WinRegistry.StoreRenewals();
    if (const auto problem = WinRegistry.StoreProblem(); unreadable && problem) {
        // Told through the error this raises.
        (void)WinRegistry.StoreProblemToTell();
        throw ERegistryException(problem->text, problem->errorCode);
    }
    if (unread)
        throw ERegistryBusy("Failed to get data for '" + *unread + "'");
    ReportStoreProblem();
}

void TMainForm::ReportStoreProblem() {
    if (const auto problem = WinRegistry.StoreProblemToTell())
        MessageDlg(Format(Msg(msgError), {problem->errorCode, problem->text, "\r"}), TMsgDlgType::mtError, mbOK);
}

void TMainForm::UpdateWinRegistry() {
    // Typed writes, stored together: a picture text may hold any character,
    // and a reader never sees the current picture of one change beside the
    // position of another. The time keeps whole seconds, as its text form did.
    // One short wait at most for another program's lock: what it keeps from
    // being written is written later, and the window goes on answering.
    TRegistryAction action(TRegistryAction::SaveWaitMs);
    // A store removed or replaced since the agent last wrote holds none of
    // the values: every value the agent holds goes into it.
    WinRegistry.RenewReplacedStore();
    const bool renewed = WinRegistry.StoreRenewals() != m_storeRenewals;
    m_storeRenewals = WinRegistry.StoreRenewals();
    const TDateTime lastAplly = StrToDateTime(DateTimeToStr(Cfg.LastAplly));
    try {
        WinRegistry.WriteTogether([&](TRegistry &registry) {
            if (renewed)
                WriteConfigValues(registry, Designed(), Cfg);
            registry.WriteString("cfg_CurrentIMG", Cfg.CurrentIMG);
            registry.WriteInteger("cfg_CurrentImgPos", Cfg.CurrentImgPos);
            registry.WriteDateTime("cfg_LastAplly", lastAplly);
            registry.WriteInteger("cfg_LastImageError", Cfg.LastImageError);
        });
    } catch (const ERegistryException &) {
        // A store that takes no writes is told of once, not after every change.
        if (!WinRegistry.StoreProblem())
            throw;
    }
    ReportStoreProblem();
}

void TMainForm::SetDataTimeOnConfig() { Cfg.LastAplly = Now(); }
