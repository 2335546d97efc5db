#pragma once
// A status bar of fixed panels, addressed by number: panel 0 the connection
// state, panel 1 the current activity.

#include <QLabel>
#include <QStatusBar>

#include <string>
#include <vector>

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    // Adds a panel of the given width and designed text.
    void AddPanel(int width, const std::string &text);
    void SetPanelText(int panel, const std::string &text);
    std::string PanelText(int panel) const;

private:
    std::vector<QLabel *> m_panels;
};
