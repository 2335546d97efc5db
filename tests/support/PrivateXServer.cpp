/*
 * Starts an Xvfb child process that reports its display number through a pipe on descriptor 3,
 * points DISPLAY at that display through a ScopedEnv, and stops and reaps the child on
 * destruction. Each root-window read opens a fresh connection through ReadRoot, which turns every
 * pixel of an XGetImage into r, g, b bytes using the default visual's channel masks. A failure
 * during start-up leaves m_pid or m_display unset, and Running reports that.
 */
#include "tests/support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char **environ;

namespace testing_support {

PrivateXServer::PrivateXServer(int width, int height, bool sharedMemory) {
    // The write end becomes the child's descriptor 3, which "-displayfd 3" names; the parent reads
    // the number from fds[0].
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // For example, 640 and 480 give "640x480x24", a 24-bit screen 0.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3",   "-screen",   "0",
                                     screen, "-nolisten",  "tcp", "-nocursor", "-noreset"};
    // On Xvfb's command line, "-extension MIT-SHM" turns that extension off.
    if (!sharedMemory) {
        args.push_back("-extension");
        args.push_back("MIT-SHM");
    }
    // These pointers point into the strings of args, so args must outlive the spawn call.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // The server's own output goes to /dev/null so it stays out of the test output.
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
    // The pid is kept as soon as the child exists, so the destructor kills it even when no display
    // number arrives.
    m_pid = pid;
    // Xvfb writes its display number once it is ready; on a loaded machine
    // that can take a while.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time until a newline, an error or end of file, or until 60 s pass
    // without a byte. The parent's write end is already closed, so a child that dies gives end of
    // file. For example, "99\n" gives ":99".
    while (::poll(&p, 1, 60000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // With no digits, Running stays false, but the destructor still kills and reaps the child.
    if (number.empty())
        return;
    m_display = ":" + number;
    m_env = std::make_unique<ScopedEnv>("DISPLAY", m_display);
}

PrivateXServer::~PrivateXServer() {
    // DISPLAY is put back first, and only then is the server stopped.
    m_env.reset();
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

namespace {

// The part of the root window at (x, y) of that size, as r, g, b rows; empty on failure.
RgbPicture ReadRoot(const std::string &name, int x, int y, int width, int height) {
    RgbPicture picture;
    ::Display *display = XOpenDisplay(name.c_str());
    if (!display)
        return picture;
    const Window root = DefaultRootWindow(display);
    // A negative width asks for the whole screen, and the height passed in is then replaced too.
    if (width < 0) {
        width = DisplayWidth(display, DefaultScreen(display));
        height = DisplayHeight(display, DefaultScreen(display));
    }
    XImage *image =
        XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        const Visual *visual = DefaultVisual(display, DefaultScreen(display));
        // Shifts the masked bits down to bit 0. For example, mask 0xff0000 and pixel 0x12ab34 give
        // a shift of 16 and the value 0x12. A zero mask gives 0.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !((mask >> shift) & 1ul))
                ++shift;
            return static_cast<std::uint8_t>((pixel & mask) >> shift);
        };
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        std::uint8_t *out = picture.rgb.data();
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                *out++ = channel(pixel, visual->red_mask);
                *out++ = channel(pixel, visual->green_mask);
                *out++ = channel(pixel, visual->blue_mask);
            }
        // The image and the connection are freed on every path that obtained them.
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

} // namespace

bool PrivateXServer::RootPixel(int x, int y, std::uint8_t rgb[3]) const {
    const RgbPicture pixel = ReadRoot(m_display, x, y, 1, 1);
    if (pixel.rgb.empty())
        return false;
    std::copy(pixel.rgb.begin(), pixel.rgb.end(), rgb);
    return true;
}

// The -1 sizes make ReadRoot read the full screen.
RgbPicture PrivateXServer::RootPicture() const { return ReadRoot(m_display, 0, 0, -1, -1); }

} // namespace testing_support
