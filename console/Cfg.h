#pragma once
// TCfgForm: the modal settings dialog. It shows a TCfgEntry, keeps its
// controls consistent while the user edits (hours clamped, proxy fields per
// connection type, the browser's proxy on demand) and closes with OK only
// when every value can be stored. The opener (MainCfgSetUp.cpp) fills it and
// stores what it returns.

#include "console/CfgEntry.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CfgForm;
}
class IXMLSetupType;

class TCfgForm : public QDialog {
    Q_OBJECT
public:
    explicit TCfgForm(QWidget *parent = nullptr);
    ~TCfgForm() override;

    // The no-address question (message line 87, its "%s" the line break).
    std::string NoMailWarning;

    // The texts of the language document's settings group. A text or list item
    // that the group lacks or gives empty keeps its designed text, and the lists
    // keep their designed items. Raises at the first text that cannot be read;
    // the texts set until then stay.
    void LoadTexts(IXMLSetupType &setup);
    // Shows the values; the rules of the schedule, connection type and
    // automatic proxy apply to what is shown.
    void ShowEntry(const TCfgEntry &entry);
    // The language box offers an empty item (the built-in texts) and the files
    // found; a current name that is not among them is kept as its own item.
    void SetLanguageFiles(const std::vector<std::string> &files, const std::string &current);
    // The theme list: an empty item and the theme names, the current one shown.
    void SetThemes(const std::vector<std::string> &themes, const std::string &current, const std::string &hint);
    // What the controls hold now.
    TCfgEntry Entry() const;

    // Runs the dialog modally; mrOk when it closed with OK.
    int ShowModal();
    // Tests reach the form here instead of a modal loop: the function gets the
    // filled form and returns the result. Empty restores the modal loop.
    static void SetShowModalForTesting(std::function<int(TCfgForm &)> show);

    // Handlers.
    void AtualizationClick(QObject *sender);
    void TimeLengthChange(QObject *sender);
    void ConTypeChange(QObject *sender);
    void AutoIEProxy(QObject *sender);
    void Btn_OKClick(QObject *sender);

    std::unique_ptr<Ui::CfgForm> ui;

private:
    // True while ShowEntry fills the controls: what is shown is the stored
    // value, not an edit.
    bool m_filling = false;
};
