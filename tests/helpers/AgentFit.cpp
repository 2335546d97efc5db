// A helper of the end-to-end tests: the agent's windows as the user meets
// them, on the X server, theme and font of the test, reported as FitReport.h
// says: the main window (then waits for "next") and the about box.
//
//   window_fit_agent

#include "tests/helpers/FitReport.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include "agent/AgentVersion.h"
#include "agent/MainService.h"

#include "platform/AppPath.h"
#include "platform/gui/Application.h"
#include "platform/registry/Registry.h"
#include "shared/Unt_Progress.h"

#include <QTimer>

int main(int argc, char **argv) {
    RegisterAgentVersion();
    platform::TApplication app(argc, argv);
    app.SetTitle("Trayvo");
    testing_support::TempDir folder;
    testing_support::ScopedConfigHome home;
    platform::SetProgramFolderForTesting(folder.Folder());
    testing_support::PrepareProgramFolder(folder.Folder());
    {
        // Switched on, with a theme, every value shown in its longest form.
        platform::TRegistry registry;
        if (!registry.OpenKey("Software\\Muralto", true))
            return 1;
        registry.WriteBool("cfg_Activate", true);
        registry.WriteString("cfg_theme", "Natureza");
        registry.WriteInteger("cfg_Action", 2);
        registry.WriteInteger("cfg_TimeLenght", 12);
        registry.WriteInteger("cfg_ConType", 4);
        registry.WriteInteger("cfg_Order", 1);
        registry.WriteInteger("cfg_Priority", 1);
    }

    TMainForm form;
    TFormProgress progress;
    form.show();
    QTimer::singleShot(0, [&] {
        fit_report::WaitShown(form);
        fit_report::Report("agent", form);
        fit_report::Ready("agent");
        fit_report::WaitLine();
        fit_report::RunModal(
            "agentabout", [&] { form.SobreClick(&form); }, "OKButton",
            [](QWidget &box) { fit_report::ReportCentred("agentabout", box, "Copyright", "Panel1", 10); });
        form.SairClick(&form);
        QCoreApplication::exit(0);
    });
    const int result = app.Run();
    platform::SetProgramFolderForTesting("");
    return result;
}
