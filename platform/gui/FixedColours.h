#pragma once
// Backgrounds that a window fixes by design (a white box, a light-yellow
// list) stay the same under any colour scheme of the desktop, so the text on
// them is fixed with them: dark on a light background, light on a dark one.
// Every other colour of the widget keeps following the scheme. Widgets whose
// colours a style sheet sets take the text colour in their style sheet.

#include <QColor>

class QWidget;

namespace platform {

// The text colour that reads on background: black on a light one, white on a
// dark one.
QColor TextColourOn(const QColor &background);

// Gives widget and its children the background of lists and edits (role
// Base) and the matching text (Text and WindowText); grey for disabled text.
void FixBaseColours(QWidget &widget, const QColor &background);

} // namespace platform
