// A helper of the end-to-end tests: the console's windows as the user meets
// them, on the X server, theme, font and language of the test, reported as
// FitReport.h says: the main window (then waits for "next"), the settings
// dialog, the about box, the preview of each picture given, the mail form,
// and the open and save dialogs of image sets (Qt's own, in the system's
// language) on a folder of sets.
//
//   window_fit_console <picture>...
//
// Picture paths are in lower case (the preview lower-cases them).

#include "tests/helpers/FitReport.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/FakeWebBrowser.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include "console/Main.h"
#include "console/Version.h"

#include "ui_Main.h"

#include "platform/AppPath.h"
#include "platform/gui/Application.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/QtTranslations.h"
#include "shared/Unt_Progress.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace {

// The cancel button of a file dialog, where the user closes it.
QWidget *CancelButton(QWidget &dialog) {
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    return buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
}

// The about box's copyright line in the middle of its panel, 10 pixels or
// more from either side.
void CopyrightCentred(QWidget &box) { fit_report::ReportCentred("about", box, "Copyright", "Panel1", 10); }

} // namespace

int main(int argc, char **argv) {
    RegisterConsoleVersion();
    platform::TApplication app(argc, argv);
    platform::InstallQtTranslations(app, QLocale());
    app.SetTitle("Muralto");
    testing_support::TempDir folder;
    testing_support::ScopedConfigHome home;
    testing_support::ScopedFakeWebBrowser browser;
    platform::SetProgramFolderForTesting(folder.Folder());
    testing_support::PrepareProgramFolder(folder.Folder());

    TConsole console;
    TFormProgress progress;
    console.show();
    QTimer::singleShot(0, [&] {
        fit_report::WaitShown(console);
        fit_report::Report("console", console);
        fit_report::Ready("console");
        fit_report::WaitLine();
        fit_report::RunModal(
            "settings", [&] { console.ui->CfgSetUp->click(); }, "Btn_Cancel");
        fit_report::RunModal(
            "about", [&] { console.ui->Ajuda_Sobre->trigger(); }, "OKButton", CopyrightCentred);
        for (int i = 1; i < argc; ++i) {
            console.ui->CheckList->SetItemIndex(console.ui->CheckList->Add(argv[i]));
            fit_report::RunModal(
                "preview" + std::to_string(i), [&] { console.ui->ItemPreview->trigger(); }, "Btn_2");
        }
        fit_report::RunModal(
            "mail", [&] { console.ui->ShareImage->trigger(); }, "BitBtn_Cancel");
        // The set dialogs open on the folder of the set in use: sets whose
        // type the system names with a phrase, a long name, a folder.
        const testing_support::TempDir sets;
        sets.Write("fotos.mrl", "1|/fotos/praia.jpg\r\n");
        sets.Write("fundos de tela para o escritório e para casa.mrl", "");
        std::filesystem::create_directory(sets.Path() / "mais conjuntos");
        console.Cfg.FileInUse = sets.File("fotos.mrl");
        platform::SetDialogs(platform::CreateQtDialogs());
        fit_report::RunModal(
            "open", [&] { console.ui->File_Open->click(); }, CancelButton);
        fit_report::RunModal(
            "save", [&] { console.ui->SalvarComo->trigger(); }, CancelButton);
        QCoreApplication::exit(0);
    });
    const int result = app.Run();
    platform::SetProgramFolderForTesting("");
    return result;
}
