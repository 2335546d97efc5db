#include "console/Main.h"
#include "console/Version.h"

#include "platform/browser/WebEngineLoader.h"
#include "platform/gui/Application.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/QtTranslations.h"
#include "shared/Unt_Progress.h"

#include <QLocale>

int main(int argc, char **argv) {
    RegisterConsoleVersion();
    platform::TApplication app(argc, argv);
    // Qt's own texts in the system's language, as the desktop's own boxes.
    platform::InstallQtTranslations(app, QLocale());
    platform::SetWebBrowserFactory(platform::CreateLoadedWebBrowser);
    platform::SetDialogs(platform::CreateQtDialogs());
    app.SetTitle("Muralto");
    app.SetHelpFile("muralto.hlp");
    TConsole console;
    // The download-progress window, owned by the program and hidden at first;
    // declared after the window, so it goes before it.
    TFormProgress progress;
    console.show();
    return app.Run();
}
