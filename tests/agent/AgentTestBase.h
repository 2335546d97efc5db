#pragma once
// The base of the agent window's tests: the shared program test base, the
// agent window it starts, and the shared values the console would have stored.

#include "agent/ActionManager.h"
#include "agent/AgentVersion.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "tests/support/ProgramTestBase.h"

#include "platform/gui/TrayIcon.h"
#include "platform/registry/Registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AgentTestBase : public ProgramTestBase {
protected:
    void SetUp() override {
        ProgramTestBase::SetUp();
        // The agent program always carries its version block.
        RegisterAgentVersion();
        platform::TTrayIcon::SetAvailableForTesting(std::nullopt);
    }
    void TearDown() override {
        m_form.reset();
        platform::TTrayIcon::SetAvailableForTesting(std::nullopt);
        RequestedImage.clear();
        ProgramTestBase::TearDown();
    }
    TMainForm &Start() {
        m_form = std::make_unique<TMainForm>();
        return *m_form;
    }

    // Writes values the way the console stores them.
    template <class Fn>
    void Store(Fn &&write) {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Muralto", true));
        write(registry);
    }
    // A switched-on agent with an image set of these bytes in the program folder.
    std::string StoreImageSet(const std::string &bytes, const std::string &name = "set.mrl") {
        const std::string path = m_folder.Folder() + name;
        std::ofstream(path, std::ios::binary) << bytes;
        Store([&](platform::TRegistry &r) {
            r.WriteBool("cfg_Activate", true);
            r.WriteString("cfg_FileInUse", path);
        });
        return path;
    }
    // The picture entries of the tray menu, after its separator N1.
    std::vector<QAction *> PictureEntries(TMainForm &form) {
        std::vector<QAction *> entries;
        bool after = false;
        for (QAction *action : form.Popup->actions()) {
            if (after)
                entries.push_back(action);
            after = after || action == form.N1;
        }
        return entries;
    }

    // Opens the submenu of a tray-menu entry as the user's pointer does, and
    // gives its entries once it shows; the submenu closes again.
    static std::vector<QAction *> OpenSubmenu(QAction *group) {
        std::vector<QAction *> entries;
        QMenu *menu = group->menu();
        if (!menu)
            return entries;
        menu->popup(QPoint(40, 40));
        QElapsedTimer clock;
        clock.start();
        while (!menu->isVisible() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!menu->isVisible())
            return entries;
        const QList<QAction *> actions = menu->actions();
        entries.assign(actions.begin(), actions.end());
        menu->hide();
        return entries;
    }

    // Types a key into the shown window as the user does: it reaches the
    // window's focus widget, or the pop-up list open over it.
    static void TypeKey(QWidget &window, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &release);
        QCoreApplication::processEvents();
    }
    // Opens the picture list of the shown window from the keyboard and closes
    // it again: on entry `index` with Return, or with Escape when index is -1.
    static void UseTheList(TMainForm &form, int index) {
        form.show();
        form.activateWindow();
        form.ui->WallpaperList->setFocus();
        QCoreApplication::processEvents();
        TypeKey(form, Qt::Key_F4);
        ASSERT_TRUE(form.ui->WallpaperList->view()->isVisible()) << "the list did not open";
        if (index >= 0) {
            TypeKey(form, Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                TypeKey(form, Qt::Key_Down);
            TypeKey(form, Qt::Key_Return);
        } else {
            TypeKey(form, Qt::Key_Escape);
        }
        EXPECT_FALSE(form.ui->WallpaperList->view()->isVisible()) << "the list did not close";
        // The close-up is reported once the key that closed the list is done.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TMainForm> m_form;
};
