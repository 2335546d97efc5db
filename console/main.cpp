#include "Main.h"
#include "Version.h"

#include "platform/gui/Application.h"
#include "platform/gui/QtDialogs.h"

int main(int argc, char **argv) {
    RegisterConsoleVersion();
    platform::TApplication app(argc, argv);
    platform::SetDialogs(platform::CreateQtDialogs());
    app.SetTitle("Muralto");
    app.SetHelpFile("muralto.hlp");
    TConsole console;
    console.show();
    return app.Run();
}
