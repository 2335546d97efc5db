#include "PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace testing_support {

PrivateXServer::PrivateXServer(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-nocursor", "-noreset"};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return;
    }
    m_pid = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty())
        return;
    m_display = ":" + number;
    m_env = std::make_unique<ScopedEnv>("DISPLAY", m_display);
}

PrivateXServer::~PrivateXServer() {
    m_env.reset();
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool PrivateXServer::RootPixel(int x, int y, std::uint8_t rgb[3]) const {
    ::Display *display = XOpenDisplay(m_display.c_str());
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const Visual *visual = DefaultVisual(display, DefaultScreen(display));
        auto channel = [&](unsigned long mask) {
            int shift = 0;
            while (mask && !((mask >> shift) & 1ul))
                ++shift;
            return static_cast<std::uint8_t>((pixel & mask) >> shift);
        };
        rgb[0] = channel(visual->red_mask);
        rgb[1] = channel(visual->green_mask);
        rgb[2] = channel(visual->blue_mask);
        XDestroyImage(image);
        ok = true;
    }
    XCloseDisplay(display);
    return ok;
}

} // namespace testing_support
