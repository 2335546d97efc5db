#include "console/Main.h"

#include "ui_Main.h"

#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/gui/WindowPlacement.h"
#include "shared/ConfigRegistry.h"

// The console's registry settings: window placement, the files frame and Cfg,
// read once at start-up and written back on exit and after each apply.

using namespace platform;

namespace {

// The registry component's lines, in line order. The middle part is only a
// designed default: reads ignore it and every write rebuilds it.
const std::vector<TDesignedLine> &Designed() {
    static const std::vector<TDesignedLine> lines = [] {
        std::vector<TDesignedLine> window = {
            {"App_Top", "0", "Integer"},    {"App_Left", "0", "Integer"},        {"App_Width", "0", "Integer"},
            {"App_Height", "0", "Integer"}, {"App_WindowState", "0", "Integer"}, {"App_FileFrame", "False", "Boolean"},
        };
        // The console has no line for the agent's resume position.
        for (const TDesignedLine &line : ConfigDesigns("cfg_LastImageError"))
            window.push_back(line);
        return window;
    }();
    return lines;
}

enum Line {
    lnTop,
    lnLeft,
    lnWidth,
    lnHeight,
    lnWindowState,
    lnFileFrame,
    lnAction,
    lnTimeLenght,
    lnOrder,
    lnProxyIP,
    lnProxyPort,
    lnCurrentIMG,
    lnCurrentImgPos,
    lnLastAplly,
    lnFileInUse,
    lnConType,
    lnMailUser,
    lnActivate,
    lnUseDefaultImage,
    lnIEProxyAuto,
    lnSilent,
    lnPriority,
    lnTheme,
    lnLang,
};

enum WindowStateValue { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

const char *const DesktopPath = "Control Panel\\Desktop\\";

const char *BoolText(bool value) { return value ? "True" : "False"; }

// A value read from the store in the text form a save would write it in.
std::string StoredText(const TVariant &value, const std::string &type) {
    if (type == "Integer")
        return std::to_string(value.AsInteger());
    if (type == "Boolean")
        return BoolText(value.AsBoolean());
    if (type == "DateTime")
        return DateTimeToStr(value.AsDateTime());
    return value.AsString();
}

} // namespace

std::vector<std::string> TConsole::DesignedRegistryLines() { return DesignedLines(Designed()); }

void TConsole::UpdateSetings() {
    // One wait at most for another program's lock, however many values.
    TRegistryAction action;
    TWinRegistry &reg = WinRegistry;
    std::vector<TLineRead> outcome(Designed().size(), TLineRead::Failed);
    outcome[lnTop] = ReadRegistryLine(reg, lnTop, [&](const TVariant &v) { move(x(), v.AsInteger()); });
    outcome[lnLeft] = ReadRegistryLine(reg, lnLeft, [&](const TVariant &v) { move(v.AsInteger(), y()); });
    outcome[lnWidth] = ReadRegistryLine(reg, lnWidth, [&](const TVariant &v) { resize(v.AsInteger(), height()); });
    outcome[lnHeight] = ReadRegistryLine(reg, lnHeight, [&](const TVariant &v) { resize(width(), v.AsInteger()); });
    // A stored place comes back where its title bar can be reached, else
    // inside the nearest screen; the first size fits the screen's free area.
    if (outcome[lnTop] == TLineRead::Read || outcome[lnLeft] == TLineRead::Read)
        PlaceAsStored(*this);
    else
        resize(FitSize(size(), AvailableClientSize(*this)));
    std::int32_t storedState = -1;
    outcome[lnWindowState] =
        ReadRegistryLine(reg, lnWindowState, [&](const TVariant &v) { storedState = v.AsInteger(); });
    outcome[lnFileFrame] =
        ReadRegistryLine(reg, lnFileFrame, [&](const TVariant &v) { ui->FileSet->setVisible(v.AsBoolean()); });

    for (std::size_t n = lnAction; n <= lnPriority; ++n)
        outcome[n] = ReadConfigLine(reg, n, Cfg);

    // The state after the bounds, so that a maximized window restores to them.
    switch (storedState) {
    case wsNormal: setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case wsMinimized: setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    default: break;
    }

    outcome[lnTheme] = ReadConfigLine(reg, lnTheme, Cfg);
    outcome[lnLang] = ReadConfigLine(reg, lnLang, Cfg);

    // A value the store could not give keeps the text it has now until the
    // user changes it: a save never writes a default over it.
    const std::vector<std::string> texts = RegistryTexts();
    m_UnreadTexts.assign(Designed().size(), std::nullopt);
    for (std::size_t i = 0; i < Designed().size(); ++i)
        if (outcome[i] == TLineRead::Busy || outcome[i] == TLineRead::Unreadable)
            m_UnreadTexts[i] = texts[i];
    m_StoreRenewals = WinRegistry.StoreRenewals();
    ReportStoreProblem();

    // What the store holds now, so that a later save writes only what this
    // console changed and leaves the agent's newer values alone.
    // A missing text reads as empty: only a value the store holds counts.
    m_StoredTexts.assign(Designed().size(), std::nullopt);
    TRegistry store;
    const std::string path = WinRegistry.Path();
    try {
        if (store.OpenKey(path.starts_with('\\') ? path.substr(1) : path, false))
            for (std::size_t i = 0; i < Designed().size(); ++i)
                if (outcome[i] == TLineRead::Read && store.ValueExists(Designed()[i].name))
                    ReadRegistryLine(reg, i,
                                     [&](const TVariant &v) { m_StoredTexts[i] = StoredText(v, Designed()[i].type); });
    } catch (const ERegistryBusy &) {
        // Locked meanwhile: the values not known to be stored are written.
    }
}

std::vector<std::string> TConsole::RegistryTexts() const {
    const Qt::WindowStates state = windowState();
    // The normal bounds: a maximised window comes back maximised from its state.
    const QRect normal = NormalPlacement(*this);
    const int stateValue = state & Qt::WindowMinimized   ? wsMinimized
                           : state & Qt::WindowMaximized ? wsMaximized
                                                         : wsNormal;
    return {
        std::to_string(normal.y()),
        std::to_string(normal.x()),
        std::to_string(normal.width()),
        std::to_string(normal.height()),
        std::to_string(stateValue),
        BoolText(ui->FileSet->isVisibleTo(this)),
        std::to_string(Cfg.Action),
        std::to_string(Cfg.TimeLenght),
        std::to_string(Cfg.Order),
        Cfg.ProxyIP,
        std::to_string(Cfg.ProxyPort),
        Cfg.CurrentIMG,
        std::to_string(Cfg.CurrentImgPos),
        DateTimeToStr(Cfg.LastAplly),
        Cfg.FileInUse,
        std::to_string(Cfg.ConType),
        Cfg.MailUser,
        BoolText(Cfg.Activate),
        BoolText(Cfg.UseDefaultImage),
        BoolText(Cfg.IEProxyAuto),
        BoolText(Cfg.Silent),
        std::to_string(Cfg.Priority),
        Cfg.Theme,
        Cfg.Lang,
    };
}

void TConsole::UpdateWinRegistry() {
    // One short wait at most for another program's lock: what it keeps from
    // being written is written later, and the window goes on answering.
    TRegistryAction action(TRegistryAction::SaveWaitMs);
    // A store removed or replaced since the last save holds none of the
    // console's values: every value the console holds goes into it.
    WinRegistry.RenewReplacedStore();
    if (WinRegistry.StoreRenewals() != m_StoreRenewals) {
        m_StoredTexts.assign(Designed().size(), std::nullopt);
        m_StoreRenewals = WinRegistry.StoreRenewals();
    }
    const std::vector<std::string> texts = RegistryTexts();
    std::vector<std::string> &lines = WinRegistry.RegistryLines();
    if (lines.size() < Designed().size())
        lines.resize(Designed().size());
    for (std::size_t i = 0; i < Designed().size(); ++i)
        lines[i] = std::string(Designed()[i].name) + "|" + texts[i] + "|" + Designed()[i].type;
    // Only the values that differ from what the store held when they were
    // last read or written: a console left open for hours does not roll the
    // agent's rotation back. Like a write of all lines, the first failure
    // stops the rest.
    m_StoredTexts.resize(Designed().size());
    m_UnreadTexts.resize(Designed().size());
    try {
        for (std::size_t i = 0; i < Designed().size(); ++i) {
            if (m_StoredTexts[i] == texts[i] || m_UnreadTexts[i] == texts[i])
                continue;
            WinRegistry.WriteValue(lines[i]);
            if (TWinRegistry::SplitLine(lines[i]).size() == 3) {
                m_StoredTexts[i] = texts[i];
                m_UnreadTexts[i].reset();
            }
        }
    } catch (...) {
    }

    // The desktop's wallpaper value always names the console's bitmap.
    const std::string path = WinRegistry.Path();
    try {
        WinRegistry.SetPath(DesktopPath);
        WinRegistry.WriteValue("Wallpaper|" + WallpaperFile + "|String");
    } catch (const ERegistryException &) {
        WinRegistry.SetPath(path);
        // A store that takes no writes is told of once, not at every save.
        if (!WinRegistry.StoreProblem())
            throw;
    } catch (...) {
        WinRegistry.SetPath(path);
        throw;
    }
    WinRegistry.SetPath(path);
    ReportStoreProblem();
}

void TConsole::ReportStoreProblem() {
    if (const auto problem = WinRegistry.StoreProblemToTell())
        MessageDlg(
            Format(Msg(msgError), {Msg(msgNumber), problem->errorCode, "\r", problem->text, "\r", SupportAddress}),
            TMsgDlgType::mtError, mbOK);
}
