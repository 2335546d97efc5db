/*
 * Integer edit field: typed characters are filtered to ASCII digits and signs, and the text is
 * parsed strictly whenever it is read.
 */
#include "console/NumEdit.h"

#include "platform/Dialogs.h"

#include <QKeyEvent>

#include <cctype>
#include <limits>

TIntEdit::TIntEdit(QWidget *parent) : QLineEdit(parent) {
    setText("0");
    resize(33, height());
}

std::optional<std::int32_t> TIntEdit::IntegerOf(const std::string &text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // A lone sign or empty text is no integer.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The check after each digit stops at INT32_MAX + 1, the size of INT32_MIN, so long input
        // cannot overflow the 64-bit value. For example, "-2147483648" passes both checks, while
        // "2147483648" passes here but fails the range test.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int64_t TIntEdit::Value() const { return IntegerOf(text().toStdString()).value_or(0); }

void TIntEdit::SetValue(std::int64_t value) { setText(QString::number(value)); }

void TIntEdit::keyPressEvent(QKeyEvent *event) {
    const QString typed = event->text();
    // Keys that type no character (arrows, Delete, Home...) and the dialog's
    // own keys are not characters for the field.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: QLineEdit::keyPressEvent(event); return;
    default: break;
    }
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar c : typed) {
        // Every character of the typed text is checked, which covers input that types several
        // characters at once; non-ASCII digits are refused.
        if (!(c.isDigit() && c.unicode() < 128) && c != '+' && c != '-') {
            platform::Beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
