#pragma once
// A picture control that reports a click.

#include <QLabel>

#include <functional>
#include <string>

namespace platform {

class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    void SetOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }
    // Shows the picture of a file and takes its size; raises EInvalidGraphic
    // when the file is missing or holds no picture, leaving the old one.
    void LoadFromFile(const std::string &file);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClick;
};

} // namespace platform
