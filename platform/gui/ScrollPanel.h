#pragma once
// A scroll area for the contents of a window of fixed size: it asks for the
// whole of its contents, also as its minimum, so that the window grows to
// show them; told to scroll (a screen too small for the window, see
// KeepFixedSize), its minimum height drops to a few lines and the contents
// scroll. While it scrolls it asks for the vertical scroll bar's width as
// well, so that the contents' width stays whole. What it asks for depends on
// nothing but its contents and whether it scrolls, never on the size it has
// for the moment: a window that sizes itself by it gets one answer, at once.

#include <QScrollArea>

namespace platform {

class TScrollPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollPanel(QWidget *parent = nullptr);

    // The room that shows all of the contents.
    QSize Need() const;
    bool Scrolling() const { return m_scrolling; }
    void SetScrolling(bool scrolling);
    // Tells the layout around the panel when its contents came to need another
    // room since it last asked (the layout keeps what it was told).
    void RefreshNeed();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_scrolling = false;
    mutable QSize m_told;
};

} // namespace platform
