#include "console/ConsoleMessages.h"
#include "console/Main.h"

#include "ui_Main.h"

#include "shared/ImageSetFile.h"

#include "platform/Dialogs.h"
#include "platform/Format.h"

#include <filesystem>

// Image-set commands: New, Open, Save, Save As, Close, and reading and
// writing the list as an image-set file.

using namespace platform;

namespace {

const char *const SetFilter = "Muralto (*.mrl)|*.mrl";
const char *const SetExtension = "mrl";
const char *const ClosedCaption = "Muralto 2.0";
const char *const UnnamedCaption = "Muralto %s";

// The message table has no line for this refusal.
const char *const EntryRefused =
    "A imagem não pode ser incluída no arquivo de imagens: o nome está vazio ou contém \"|\" ou uma "
    "quebra de linha.\r%s";

FileDialogOptions SetDialogOptions(const std::string &title, const std::string &current) {
    FileDialogOptions options;
    options.title = title;
    options.filter = SetFilter;
    options.defaultExt = SetExtension;
    if (!current.empty())
        options.initialDir = std::filesystem::path(current).parent_path().string();
    return options;
}

} // namespace

void TConsole::SaveFileSet(const std::string &fileName) {
    std::vector<TImageSetEntry> entries;
    for (int i = 0; i < ui->CheckList->Count(); ++i)
        entries.push_back({ui->CheckList->Item(i), ui->CheckList->Checked(i)});
    SaveImageSet(fileName, entries);
}

void TConsole::LoadFileSet(const std::string &fileName) {
    ui->Notebook->setCurrentIndex(1);
    // A file that cannot be read raises here, before the list is touched.
    const std::vector<std::string> lines = ReadImageSetLines(fileName);
    ui->CheckList->Clear();
    // From here until the last line is in, the list holds no complete set: a
    // bad line raises and leaves the entries read before it.
    m_IncompleteLoad = true;
    // The entries go in at once: a sorted list sorts them once instead of
    // searching a place for each.
    std::vector<std::pair<std::string, bool>> entries;
    entries.reserve(lines.size());
    try {
        for (const std::string &line : lines) {
            TImageSetEntry entry = ParseImageSetLine(line);
            entries.emplace_back(std::move(entry.Text), entry.Checked);
        }
    } catch (...) {
        ui->CheckList->AddAll(entries);
        throw;
    }
    ui->CheckList->AddAll(entries);
    m_IncompleteLoad = false;
}

bool TConsole::ReopenFileSet() {
    if (Cfg.FileInUse.empty())
        return false;
    try {
        LoadFileSet(Cfg.FileInUse);
        return true;
    } catch (const std::exception &) {
        // The name stays, so the set is tried again at the next start; the
        // list does not hold it, so no save may write the list over it.
        m_IncompleteLoad = true;
        Beep();
        return false;
    }
}

void TConsole::NovoClick(QObject *sender) {
    FecharClick(sender);
    setWindowTitle(QString::fromStdString(Format(UnnamedCaption, {Msg(msgUnnamed)})));
}

void TConsole::AbrirClick(QObject *sender) {
    if (!Cfg.FileInUse.empty() && Modified)
        SalvarComoClick(sender);
    const std::optional<std::string> name = Dialogs().OpenFileName(SetDialogOptions("Abrir", Cfg.FileInUse));
    if (!name || name->empty())
        return;
    LoadFileSet(*name);
    Modified = false;
    Cfg.FileInUse = *name;
    setWindowTitle(QString::fromStdString(FormatCaption(Cfg.FileInUse)));
    ui->Notebook->setCurrentIndex(0);
}

void TConsole::SalvarClick(QObject *sender) {
    // An unnamed set, and a list that does not hold the named set, get a
    // name from the user.
    if (Cfg.FileInUse.empty() || m_IncompleteLoad) {
        SalvarComoClick(sender);
        return;
    }
    SaveFileSet(Cfg.FileInUse);
    Modified = false;
}

void TConsole::SalvarComoClick(QObject *) {
    const std::optional<std::string> name = Dialogs().SaveFileName(SetDialogOptions("Salvar como", Cfg.FileInUse));
    if (!name || name->empty())
        return;
    SaveFileSet(*name);
    Cfg.FileInUse = *name;
    Modified = false;
    m_IncompleteLoad = false;
    setWindowTitle(QString::fromStdString(FormatCaption(Cfg.FileInUse)));
}

void TConsole::FecharClick(QObject *sender) {
    if (Modified && MessageDlg(Msg(msgSaveChangesOnClose), TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk)
        SalvarClick(sender);
    ui->CheckList->Clear();
    Cfg.FileInUse.clear();
    Modified = false;
    m_IncompleteLoad = false;
    setWindowTitle(ClosedCaption);
}

int TConsole::AddImageSetEntry(const std::string &text) {
    if (!IsValidImageSetEntry(text)) {
        MessageDlg(Format(EntryRefused, {text}), TMsgDlgType::mtInformation, mbOK);
        return -1;
    }
    const int index = ui->CheckList->Add(text);
    ui->CheckList->SetChecked(index, true);
    Modified = true;
    return index;
}
