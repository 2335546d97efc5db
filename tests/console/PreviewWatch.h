#pragma once
// Watches for preview windows while it lives: each one that opens is
// counted, its caption kept, and it is left with Back, so that a preview that
// should not have opened shows in the counts instead of blocking the test.

#include "console/ImagePic.h"

#include "platform/gui/BitBtn.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

class PreviewWatch {
public:
    PreviewWatch() {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<TFormPicture *>(w);
                // Back hides the window at once: a visible one is a new one.
                if (!window || !window->isVisible())
                    continue;
                captions.push_back(window->windowTitle().toStdString());
                window->Btn_2->click();
            }
        });
        m_poll.start();
    }

    std::vector<std::string> captions;

private:
    QTimer m_poll;
};
