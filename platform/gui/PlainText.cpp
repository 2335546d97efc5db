/*
 * Every shown text goes through DisplayText, which makes its line breaks LF. Labels are switched
 * to plain format with links neither opened nor reachable. Tool tips that Qt would read as rich
 * text are escaped and wrapped.
 */
#include "platform/gui/PlainText.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace platform {

std::string WithLineBreaks(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The LF of a CR LF pair is skipped so the pair gives a single break: "a\r\nb\rc"
            // becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString DisplayText(const std::string &text) { return QString::fromStdString(WithLineBreaks(text)); }

void MakePlain(QLabel *label) {
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    // Only the two link flags are cleared; the label's other interaction flags, such as text
    // selection, stay as they were.
    label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse &
                                   ~Qt::LinksAccessibleByKeyboard);
}

void SetPlainText(QLabel *label, const std::string &text) {
    MakePlain(label);
    label->setText(DisplayText(text));
}

QString PlainToolTip(const std::string &text) {
    const QString shown = DisplayText(text);
    // A text that does not look like markup goes out unchanged.
    if (!Qt::mightBeRichText(shown))
        return shown;
    // Escaped, with its line breaks kept, inside a paragraph that does not wrap
    // differently from a plain tool tip.
    return "<p style='white-space:pre'>" + shown.toHtmlEscaped() + "</p>";
}

void SetPlainToolTip(QWidget *widget, const std::string &text) { widget->setToolTip(PlainToolTip(text)); }

} // namespace platform
