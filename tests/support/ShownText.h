#pragma once
// What a widget really shows of a text: a text Qt takes as HTML is shown as
// its rendering, so markup in it disappears; a plain text is shown as it is.

#include <QLabel>
#include <QString>
#include <QTextDocument>

#include <string>

namespace testing_support {

inline std::string ShownAs(const QString &text, Qt::TextFormat format) {
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text.toStdString();
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().toStdString();
}

inline std::string Shown(const QLabel *label) { return ShownAs(label->text(), label->textFormat()); }

// Tool tips are always taken as HTML when they look like it.
inline std::string ShownToolTip(const QString &tip) { return ShownAs(tip, Qt::AutoText); }

} // namespace testing_support
