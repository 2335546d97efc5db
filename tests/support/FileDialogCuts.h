#pragma once
// What Qt's own file dialog shows cut: the headings and the texts of its
// list's columns, and the names of its places, measured as the views draw
// them.

#include <string>
#include <vector>

class QFileDialog;

namespace testing_support {

// Whether the dialog's list shows the folder's entries (rows of them, or
// more), each with its type: Qt's thread has brought the contents in.
bool FileDialogLoaded(QFileDialog &dialog, int rows = 1);

// One line per cut text ("Tipo \"Lista de reprodução do MRML\"", "place
// \"Computador\""); empty when everything shows whole. A file's name may be
// cut once the dialog is as wide as its screen allows.
std::vector<std::string> FileDialogCuts(QFileDialog &dialog);

} // namespace testing_support
