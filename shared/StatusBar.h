#pragma once
// A status bar of panels, addressed by number: panel 0 the connection state,
// panel 1 the current activity. Each panel has its designed width, the last
// one the rest of the bar; a panel whose text needs more grows.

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
    // The panel's width as laid out now (its designed width, or more where
    // its text needs it); 0 for a panel it does not have.
    int PanelWidth(int panel) const;

private:
    std::vector<QLabel *> m_panels;
    std::vector<int> m_widths;
};
