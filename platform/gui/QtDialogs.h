#pragma once
#include "platform/Dialogs.h"

class QFileDialog;

namespace platform {

// Real dialogs: Qt message boxes and file dialogs, and the X bell.
std::shared_ptr<DialogProvider> CreateQtDialogs();

// When dialog shows Qt's own file list (not a dialog of the desktop), its
// columns after the name get the width their headings need, and the dialog
// widens, within the screen, until every column shows whole: in a language
// with longer headings than Qt's English ones none is cut at the dialog's
// opening size.
void KeepFileDialogColumnsWhole(QFileDialog &dialog);

} // namespace platform
