#include "Main.h"

#include "ui_Main.h"

#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <array>

// The console's registry settings: window placement, the files frame and Cfg,
// read once at start-up and written back on exit and after each apply.

using namespace platform;

namespace {

struct DesignedLine {
    const char *name;
    const char *value;
    const char *type;
};

// The registry component's lines, in line order. The middle part is only a
// designed default: reads ignore it and every write rebuilds it.
constexpr std::array<DesignedLine, 24> Designed = {{
    {"App_Top", "0", "Integer"},
    {"App_Left", "0", "Integer"},
    {"App_Width", "0", "Integer"},
    {"App_Height", "0", "Integer"},
    {"App_WindowState", "0", "Integer"},
    {"App_FileFrame", "False", "Boolean"},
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
    {"cfg_MailUser", " ", "String"},
    {"cfg_Activate", "False", "Boolean"},
    {"cfg_UseDefaultImage", "False", "Boolean"},
    {"cfg_IEProxyAuto", "False", "Boolean"},
    {"cfg_Silent", "False", "Boolean"},
    {"cfg_Priority", "0", "Integer"},
    {"cfg_theme", " ", "String"},
    {"cfg_lang", " ", "String"},
}};

enum Line {
    lnTop, lnLeft, lnWidth, lnHeight, lnWindowState, lnFileFrame,
    lnAction, lnTimeLenght, lnOrder, lnProxyIP, lnProxyPort, lnCurrentIMG, lnCurrentImgPos,
    lnLastAplly, lnFileInUse, lnConType, lnMailUser, lnActivate, lnUseDefaultImage,
    lnIEProxyAuto, lnSilent, lnPriority, lnTheme, lnLang,
};

enum WindowStateValue { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

const char *const DesktopPath = "Control Panel\\Desktop\\";

const char *BoolText(bool value) { return value ? "True" : "False"; }

// Reads line n and hands its value to apply. A value that is missing, of
// another kind or not convertible leaves the target as it is (zero, false, the
// empty text or the designed placement), so that a first start with an empty
// store completes.
template <class Apply>
void ReadLine(TWinRegistry &registry, int n, Apply &&apply) {
    if (static_cast<std::size_t>(n) >= registry.RegistryLines().size())
        return;
    try {
        apply(registry.ReadValue(registry.RegistryLines()[n]));
    } catch (const ERegistryException &) {
    } catch (const EConvertError &) {
    }
}

} // namespace

std::vector<std::string> TConsole::DesignedRegistryLines() {
    std::vector<std::string> lines;
    for (const DesignedLine &d : Designed)
        lines.push_back(std::string(d.name) + "|" + d.value + "|" + d.type);
    return lines;
}

void TConsole::UpdateSetings() {
    TWinRegistry &reg = WinRegistry;
    ReadLine(reg, lnTop, [&](const TVariant &v) { move(x(), v.AsInteger()); });
    ReadLine(reg, lnLeft, [&](const TVariant &v) { move(v.AsInteger(), y()); });
    ReadLine(reg, lnWidth, [&](const TVariant &v) { resize(v.AsInteger(), height()); });
    ReadLine(reg, lnHeight, [&](const TVariant &v) { resize(width(), v.AsInteger()); });
    std::int32_t storedState = -1;
    ReadLine(reg, lnWindowState, [&](const TVariant &v) { storedState = v.AsInteger(); });
    ReadLine(reg, lnFileFrame, [&](const TVariant &v) { ui->FileSet->setVisible(v.AsBoolean()); });

    ReadLine(reg, lnAction, [&](const TVariant &v) { Cfg.Action = v.AsInteger(); });
    ReadLine(reg, lnTimeLenght, [&](const TVariant &v) { Cfg.TimeLenght = v.AsInteger(); });
    ReadLine(reg, lnOrder, [&](const TVariant &v) { Cfg.Order = v.AsInteger(); });
    ReadLine(reg, lnProxyIP, [&](const TVariant &v) { Cfg.ProxyIP = v.AsString(); });
    ReadLine(reg, lnProxyPort, [&](const TVariant &v) { Cfg.ProxyPort = v.AsInteger(); });
    ReadLine(reg, lnCurrentIMG, [&](const TVariant &v) { Cfg.CurrentIMG = v.AsString(); });
    ReadLine(reg, lnCurrentImgPos, [&](const TVariant &v) { Cfg.CurrentImgPos = v.AsInteger(); });
    ReadLine(reg, lnLastAplly, [&](const TVariant &v) { Cfg.LastAplly = v.AsDateTime(); });
    ReadLine(reg, lnFileInUse, [&](const TVariant &v) { Cfg.FileInUse = v.AsString(); });
    ReadLine(reg, lnConType, [&](const TVariant &v) { Cfg.ConType = v.AsInteger(); });
    ReadLine(reg, lnMailUser, [&](const TVariant &v) { Cfg.MailUser = v.AsString(); });
    ReadLine(reg, lnActivate, [&](const TVariant &v) { Cfg.Activate = v.AsBoolean(); });
    ReadLine(reg, lnUseDefaultImage, [&](const TVariant &v) { Cfg.UseDefaultImage = v.AsBoolean(); });
    ReadLine(reg, lnIEProxyAuto, [&](const TVariant &v) { Cfg.IEProxyAuto = v.AsBoolean(); });
    ReadLine(reg, lnSilent, [&](const TVariant &v) { Cfg.Silent = v.AsBoolean(); });
    // The field keeps the low 16 bits.
    ReadLine(reg, lnPriority, [&](const TVariant &v) { Cfg.Priority = static_cast<std::uint16_t>(v.AsInteger()); });

    // The state after the bounds, so that a maximized window restores to them.
    switch (storedState) {
    case wsNormal: setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case wsMinimized: setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    default: break;
    }

    ReadLine(reg, lnTheme, [&](const TVariant &v) { Cfg.Theme = v.AsString(); });
    ReadLine(reg, lnLang, [&](const TVariant &v) { Cfg.Lang = v.AsString(); });
}

void TConsole::UpdateWinRegistry() {
    const Qt::WindowStates state = windowState();
    const int stateValue = state & Qt::WindowMinimized   ? wsMinimized
                           : state & Qt::WindowMaximized ? wsMaximized
                                                         : wsNormal;
    const std::array<std::string, 24> texts = {
        std::to_string(y()),
        std::to_string(x()),
        std::to_string(width()),
        std::to_string(height()),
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
    std::vector<std::string> &lines = WinRegistry.RegistryLines();
    if (lines.size() < Designed.size())
        lines.resize(Designed.size());
    for (std::size_t i = 0; i < Designed.size(); ++i)
        lines[i] = std::string(Designed[i].name) + "|" + texts[i] + "|" + Designed[i].type;
    WinRegistry.WriteAll();

    // The desktop's wallpaper value always names the console's bitmap.
    const std::string path = WinRegistry.Path();
    try {
        WinRegistry.SetPath(DesktopPath);
        WinRegistry.WriteValue("Wallpaper|" + WallpaperFile + "|String");
    } catch (...) {
        WinRegistry.SetPath(path);
        throw;
    }
    WinRegistry.SetPath(path);
}
