#pragma once
// TIntEdit: a single-line edit for an integer. Typing lets through only the
// digits, "+", "-", Backspace and Enter; any other character is dropped with
// the exclamation beep. Text that arrives otherwise (the context menu's paste)
// is not filtered, so readers check it.

#include <QLineEdit>

#include <cstdint>
#include <optional>
#include <string>

class TIntEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TIntEdit(QWidget *parent = nullptr);

    // The text as a 32-bit integer; 0 when it is not one.
    std::int64_t Value() const;
    void SetValue(std::int64_t value);

    // The text as a 32-bit integer (optional sign, decimal digits, nothing
    // else); none when it is not one.
    static std::optional<std::int32_t> IntegerOf(const std::string &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
