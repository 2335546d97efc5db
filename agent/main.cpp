#include "agent/AgentVersion.h"
#include "agent/MainService.h"

#include "platform/gui/Application.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/QtTranslations.h"
#include "shared/Unt_Progress.h"

#include <QLocale>

int main(int argc, char **argv) {
    RegisterAgentVersion();
    platform::TApplication app(argc, argv);
    // Qt's own texts in the system's language, as the desktop's own boxes.
    platform::InstallQtTranslations(app, QLocale());
    platform::SetDialogs(platform::CreateQtDialogs());
    app.SetTitle("Trayvo");
    // The window and, with it, the worker thread go only after the loop has
    // returned, never from inside a step the worker waits for.
    TMainForm mainForm;
    // The download-progress window, hidden at first; declared after the
    // window, so it goes before it.
    TFormProgress progress;
    mainForm.show();
    return app.Run();
}
