/*
 * Gives each button kind its glyph, caption, modal result and default or cancel role from one
 * table, and wires every click to end the nearest enclosing dialog with the button's modal result.
 */
#include "platform/gui/BitBtn.h"

#include "platform/Dialogs.h"
#include "platform/gui/ThemeIcon.h"

#include <QDialog>
#include <QStyle>

namespace platform {

namespace {

struct KindLook {
    // Freedesktop icon names, the first that the theme holds; else the
    // style's own picture.
    std::vector<const char *> glyphNames;
    QStyle::StandardPixmap glyph;
    const char *caption;
    int modalResult;
};

// Kinds without an entry, bkCustom among them, fall through to an empty look with no glyph names
// and mrNone.
KindLook LookOf(TBitBtnKind kind) {
    switch (kind) {
    case TBitBtnKind::bkOK: return {{"dialog-ok", "emblem-default"}, QStyle::SP_DialogOkButton, "OK", mrOk};
    case TBitBtnKind::bkCancel:
        return {{"dialog-cancel", "process-stop"}, QStyle::SP_DialogCancelButton, "Cancelar", mrCancel};
    case TBitBtnKind::bkHelp: return {{"help-browser"}, QStyle::SP_DialogHelpButton, "Aj&uda", mrNone};
    case TBitBtnKind::bkYes: return {{"dialog-ok", "emblem-default"}, QStyle::SP_DialogYesButton, "&Sim", mrYes};
    case TBitBtnKind::bkNo: return {{"dialog-cancel", "process-stop"}, QStyle::SP_DialogNoButton, "&Não", mrNo};
    case TBitBtnKind::bkClose: return {{"window-close"}, QStyle::SP_DialogCloseButton, "&Fechar", mrNone};
    case TBitBtnKind::bkAbort: return {{"process-stop"}, QStyle::SP_BrowserStop, "Abortar", mrAbort};
    case TBitBtnKind::bkRetry: return {{"view-refresh"}, QStyle::SP_BrowserReload, "&Repetir", mrRetry};
    case TBitBtnKind::bkIgnore: return {{"go-previous"}, QStyle::SP_ArrowBack, "&Ignorar", mrIgnore};
    case TBitBtnKind::bkAll:
        return {{"dialog-ok-apply", "emblem-default"}, QStyle::SP_DialogApplyButton, "&Todos", mrAll};
    case TBitBtnKind::bkCustom: break;
    }
    return {{}, QStyle::SP_CustomBase, "", mrNone};
}

} // namespace

TBitBtn::TBitBtn(QWidget *parent) : QPushButton(parent) {
    // Without this, a focused button would become the dialog's default, so only the OK or Yes kind
    // that SetKind marks is pressed by Enter.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_modalResult == mrNone)
            return;
        // The nearest QDialog among the ancestors ends with the result; a button that sits in no
        // dialog does nothing.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(w)) {
                dialog->done(m_modalResult);
                return;
            }
        }
    });
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    // A custom kind keeps the glyph, caption, result and roles the button already has.
    if (kind == TBitBtnKind::bkCustom)
        return;
    const KindLook look = LookOf(kind);
    // Both roles are assigned either way, so changing an OK button to Cancel also drops its
    // default role.
    setDefault(kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes);
    m_cancel = kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo;
    setText(QString::fromUtf8(look.caption));
    setIcon(ThemeIcon(look.glyphNames, look.glyph));
    m_modalResult = look.modalResult;
}

} // namespace platform
