#pragma once
// The about box: product name, version and two clickable links. The caller
// creates it without owner, fills the caption and the links (and may replace
// the copyright text), and shows it modally; closing it frees it.

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class AboutBox;
}

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate.
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    // Handlers.
    void FormCreate(QObject *sender);
    void OKButtonClick(QObject *sender);
    void MailDressClick(QObject *sender);
    void SiteDressClick(QObject *sender);

    // What the callers fill in (UTF-8).
    void SetCaption(const std::string &text);
    void SetMailDress(const std::string &address);
    void SetSiteDress(const std::string &address);
    void SetCopyright(const std::string &text);

    std::unique_ptr<Ui::AboutBox> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape does not close the box; Enter presses OK.
    void keyPressEvent(QKeyEvent *event) override;
};

// The box while it is shown.
extern TAboutBox *AboutBox;
