#pragma once
// The keys whose press a control received. A key released over a control
// after its press went elsewhere (to a menu, a dialog that has just closed,
// another window) is not the control's: only the release that completes a
// press of its own counts.

#include <QSet>

class QKeyEvent;

namespace platform {

class TOwnKeys {
public:
    // A key press the control received (auto-repeated presses too).
    void Pressed(const QKeyEvent &event);
    // A key release the control received: true when it ends a press the
    // control had, and is no auto-repeat.
    bool Released(const QKeyEvent &event);
    // The control lost the focus: the releases of the keys held now go elsewhere.
    void Clear() { m_pressed.clear(); }

private:
    QSet<int> m_pressed;
};

} // namespace platform
