#pragma once
// A scroll area for the contents of a window of fixed size: it asks for the
// whole of its contents, also as its minimum, so that the window grows to
// show them; told to scroll (a screen too small for the window, see
// KeepFixedSize), its minimum height drops to a few lines and the contents
// scroll. A cut height asks for the vertical scroll bar's width as well, so
// that the contents' width stays whole.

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool HeightCut() const;
    bool m_heightCut = false;
    bool m_scrolling = false;
};

} // namespace platform
