#include "shared/StatusBar.h"

#include "platform/gui/PlainText.h"

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent) {
    QFont bold("Arial");
    bold.setBold(true);
    setFont(bold);
    setSizeGripEnabled(true);
}

void TStatusBar::AddPanel(int width, const std::string &text) {
    auto *label = new QLabel(this);
    // Panels show site, file and language texts: plain, with CR as a line break.
    platform::SetPlainText(label, text);
    label->setFont(font());
    // Each panel keeps its width; the last one takes what the bar has left,
    // as wide as its text needs at least.
    if (!m_panels.empty())
        m_panels.back()->setMinimumWidth(m_widths.back());
    m_widths.push_back(width);
    label->setMinimumWidth(0);
    label->setFrameShape(QFrame::StyledPanel);
    addWidget(label, m_panels.empty() ? 0 : 1);
    m_panels.push_back(label);
}

void TStatusBar::SetPanelText(int panel, const std::string &text) {
    if (panel >= 0 && panel < static_cast<int>(m_panels.size()))
        platform::SetPlainText(m_panels[static_cast<std::size_t>(panel)], text);
}

std::string TStatusBar::PanelText(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(m_panels.size()))
        return {};
    return m_panels[static_cast<std::size_t>(panel)]->text().toStdString();
}

int TStatusBar::PanelWidth(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(m_panels.size()))
        return 0;
    return m_panels[static_cast<std::size_t>(panel)]->width();
}
