#pragma once
// Message boxes, file dialogs and the beep, behind one seam: the programs show
// real Qt dialogs, tests install a scripted provider that answers and records.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons, combined as a set.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};

// How a modal dialog or message box ended: the button that closed it.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8
};

struct FileDialogOptions {
    std::string title;
    std::string filter;     // e.g. "Coleções de imagens (*.mrl)|*.mrl"
    std::string defaultExt; // without the dot
    std::string initialDir;
    std::string fileName;
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual int MessageDlg(const std::string &text, TMsgDlgType type, unsigned buttons) = 0;
    virtual std::optional<std::string> OpenFileName(const FileDialogOptions &options) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogOptions &options) = 0;
    virtual void Beep() = 0;
};

// The provider in use. Without one installed, boxes answer with their first
// button, file dialogs are cancelled and beeps are silent.
DialogProvider &Dialogs();
// Installs a provider; returns the one it replaces.
std::shared_ptr<DialogProvider> SetDialogs(std::shared_ptr<DialogProvider> provider);

// Shows a message box through the provider in use and returns its answer.
// While boxes are withheld, none is shown: the text goes to the standard
// error stream and the answer is the one the box's close box gives.
int MessageDlg(const std::string &text, TMsgDlgType type, unsigned buttons);

// Withholds every message box from now on (the program is being ended by the
// system, and nobody may be there to answer), or shows them again.
void WithholdBoxes(bool withhold);
bool BoxesWithheld();

// The answer of a box with these buttons closed by its close box (or Escape):
// Cancel when it has one, its only button, else Abort, else No; Cancel when
// none of these applies.
int ClosedBoxAnswer(unsigned buttons);
inline void Beep() { Dialogs().Beep(); }

} // namespace platform
