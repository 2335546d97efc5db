#pragma once
// A button with a kind: the kind gives
// the button its glyph, its caption and its modal result, makes an OK (or
// Yes) button the window's default button (Enter) and a Cancel (or No) button
// its cancel button (Escape). Clicking a button with a modal result ends the
// modal dialog it sits in with that result.

#include <QPushButton>

namespace platform {

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget *parent = nullptr);

    TBitBtnKind Kind() const { return m_kind; }
    // A new kind sets glyph, caption, modal result and the default and cancel
    // roles; setting the kind it already has changes nothing.
    void SetKind(TBitBtnKind kind);

    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    // Escape presses the window's cancel button.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }

private:
    TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    int m_modalResult = 0;
    bool m_cancel = false;
};

} // namespace platform
