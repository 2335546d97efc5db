/*
 * Carries out the dialog provider with Qt. Message boxes map the program's message types, button
 * flags and results onto Qt's. The open and save file dialogs take a '|'-separated filter list and
 * return the chosen path, or nothing when cancelled. Each dialog is modal over the active window
 * and runs through exec, and CreateQtDialogs hands out a new provider as a shared pointer.
 */
#include "platform/gui/QtDialogs.h"

#include "platform/gui/Application.h"
#include "platform/gui/FileDialogColumns.h"
#include "platform/gui/PlainText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Reads the parts as description and pattern pairs, and drops a last description that has no
// pattern. Each description keeps only its text before the first '(', and its patterns, ';' turned
// to spaces, go back in parentheses: "Text (*.a;*.b)|*.a;*.b" gives "Text (*.a *.b)".
QString ToQtFilter(const std::string &filter) {
    // "Text (*.a)|*.a|Other (*.b)|*.b" -> "Text (*.a);;Other (*.b)"
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i].split('(').first().trimmed() + " (" + patterns + ")";
    }
    return out.join(";;");
}

class QtDialogs : public DialogProvider {
public:
    int MessageDlg(const std::string &text, TMsgDlgType type, unsigned buttons) override {
        QMessageBox box(QApplication::activeWindow());
        switch (type) {
        case TMsgDlgType::mtWarning:
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle("Aviso");
            break;
        case TMsgDlgType::mtError:
            box.setIcon(QMessageBox::Critical);
            box.setWindowTitle("Erro");
            break;
        case TMsgDlgType::mtInformation:
            box.setIcon(QMessageBox::Information);
            box.setWindowTitle("Informação");
            break;
        case TMsgDlgType::mtConfirmation:
            box.setIcon(QMessageBox::Question);
            box.setWindowTitle("Confirmação");
            break;
        // A custom message shows no icon and takes the application's name as its title.
        case TMsgDlgType::mtCustom: box.setWindowTitle(QApplication::applicationName()); break;
        }
        // Message texts carry file names, site texts and language lines:
        // always plain text, with their CR line breaks shown as breaks.
        box.setTextFormat(Qt::PlainText);
        box.setText(DisplayText(text));
        struct Entry {
            unsigned button;
            QMessageBox::StandardButton qt;
            int result;
        };
        // Each row ties a button flag to its Qt button and to the result returned when that button
        // closes the box.
        static const Entry entries[] = {{mbYes, QMessageBox::Yes, mrYes},
                                        {mbNo, QMessageBox::No, mrNo},
                                        {mbOK, QMessageBox::Ok, mrOk},
                                        {mbCancel, QMessageBox::Cancel, mrCancel},
                                        {mbAbort, QMessageBox::Abort, mrAbort},
                                        {mbRetry, QMessageBox::Retry, mrRetry},
                                        {mbIgnore, QMessageBox::Ignore, mrIgnore}};
        QMessageBox::StandardButtons set;
        for (const Entry &e : entries)
            if (buttons & e.button)
                set |= e.qt;
        // When buttons holds none of the known flags the box shows OK alone, so it always has a
        // button to close it.
        box.setStandardButtons(set ? set : QMessageBox::StandardButtons(QMessageBox::Ok));
        const int answer = box.exec();
        for (const Entry &e : entries)
            if (answer == e.qt)
                return e.result;
        // An answer that matches no row is reported as Cancel.
        return mrCancel;
    }

    std::optional<std::string> OpenFileName(const FileDialogOptions &o) override {
        // The dialog starts in initialDir, or at fileName when no folder is given.
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(o.title),
                           QString::fromStdString(o.initialDir.empty() ? o.fileName : o.initialDir),
                           ToQtFilter(o.filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Only an existing file can be chosen.
        dialog.setFileMode(QFileDialog::ExistingFile);
        KeepFileDialogColumnsWhole(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString name = dialog.selectedFiles().first();
        if (name.isEmpty())
            return std::nullopt;
        return name.toStdString();
    }

    std::optional<std::string> SaveFileName(const FileDialogOptions &o) override {
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(o.title),
                           QString::fromStdString(o.initialDir), ToQtFilter(o.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        KeepFileDialogColumnsWhole(dialog);
        // The default suffix is added to a typed name that has none, and a given file name is
        // preselected.
        dialog.setDefaultSuffix(QString::fromStdString(o.defaultExt));
        if (!o.fileName.empty())
            dialog.selectFile(QString::fromStdString(o.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first().toStdString();
    }

    void Beep() override { QApplication::beep(); }
};

} // namespace

std::shared_ptr<DialogProvider> CreateQtDialogs() { return std::make_shared<QtDialogs>(); }

} // namespace platform
