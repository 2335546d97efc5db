#include "console/ConsoleMessages.h"
#include "console/Main.h"

#include "ui_Main.h"

#include "shared/ImageSetFile.h"

#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/gui/CheckListBox.h"

#include <exception>
#include <filesystem>
#include <functional>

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
    "A imagem não pode ser incluída no arquivo de imagens: o nome está vazio, contém \"|\" ou uma "
    "quebra de linha, ou é longo demais.\r%s";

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
    // The browser page shows while the list is refilled; a load that fails
    // puts back the page that was showing, so that the error is shown over
    // the list instead of an empty browser page.
    // A large set is read while the window goes on handling its events: the
    // browser page shown meanwhile is not one the user chose.
    const int page = ui->Notebook->currentIndex();
    m_loadingSet = true;
    ui->Notebook->setCurrentIndex(1);
    try {
        FillFromFileSet(fileName);
    } catch (...) {
        m_loadingSet = false;
        ui->Notebook->setCurrentIndex(page);
        throw;
    }
    m_loadingSet = false;
}

void TConsole::FillFromFileSet(const std::string &fileName) {
    // A large set takes a while to read and to go into the list. While the
    // window is shown it goes on painting and answering meanwhile; the user's
    // input waits until the set is in, so that no command works on a list
    // that holds only part of it.
    const bool shown = isVisible();
    const bool sorted = ui->CheckList->Sorted();
    TCheckListBox::TPreparedItems prepared;
    std::exception_ptr badLine;
    const auto read = [&] {
        // A file that cannot be read, or one beyond the limits of a set,
        // raises here, before the list is touched.
        TImageSetEntries set = ReadImageSetEntries(fileName);
        badLine = set.badLine;
        std::vector<std::pair<std::string, bool>> items;
        items.reserve(set.entries.size());
        for (TImageSetEntry &entry : set.entries)
            items.emplace_back(std::move(entry.Text), entry.Checked);
        // A sorted list takes the entries in their sorted order, found here.
        prepared = TCheckListBox::PrepareItems(items, sorted);
    };
    if (shown)
        RunWhileProcessingEvents(read, TUserInput::Deferred);
    else
        read();
    ui->CheckList->Clear();
    // From here until the last line is in, the list holds no complete set: a
    // bad line raises and leaves the entries read before it.
    m_IncompleteLoad = true;
    std::function<void()> between;
    if (shown)
        between = [] { ProcessPendingEvents(TUserInput::Deferred); };
    if (!ui->CheckList->AddPrepared(prepared, between)) {
        // Something run from the window's events meanwhile (a command run
        // inside a transfer's message pumping) changed the list: it keeps
        // what that left, and the load ends without a word.
        throw EAbort("Image set load overtaken");
    }
    if (badLine)
        std::rethrow_exception(badLine);
    m_IncompleteLoad = false;
}

bool TConsole::ReopenFileSet() {
    if (Cfg.FileInUse.empty())
        return false;
    try {
        LoadFileSet(Cfg.FileInUse);
        return true;
    } catch (const std::exception &e) {
        // The name stays, so the set is tried again at the next start; the
        // list does not hold it, so no save may write the list over it.
        m_IncompleteLoad = true;
        // A set beyond the limits is told why; one that cannot be read
        // (missing, locked) gets a beep.
        if (dynamic_cast<const EImageSetTooLarge *>(&e))
            MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        else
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
    try {
        LoadFileSet(*name);
    } catch (const EImageSetTooLarge &e) {
        // Refused before the list was touched: the set in use stays.
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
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
