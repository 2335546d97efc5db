#pragma once
// An X server of the test's own (Xvfb on a free display), so tests that set
// and read back the root window neither race with other test programs on a
// shared display nor ever touch a real desktop. DISPLAY points at it while the
// object lives.

#include "tests/support/Pictures.h"

#include <memory>
#include <optional>
#include <string>

namespace testing_support {

class PrivateXServer {
public:
    // sharedMemory false: a server without the MIT-SHM extension, as a
    // server on another machine would behave.
    PrivateXServer(int width, int height, bool sharedMemory = true);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool Running() const { return m_pid > 0 && !m_display.empty(); }
    const std::string &Display() const { return m_display; }

    // The colour the root window shows at (x, y), as r, g, b; false on failure.
    bool RootPixel(int x, int y, std::uint8_t rgb[3]) const;
    // What the whole root window shows; empty on failure.
    RgbPicture RootPicture() const;

private:
    int m_pid = -1;
    std::string m_display;
    std::unique_ptr<ScopedEnv> m_env;
};

} // namespace testing_support
