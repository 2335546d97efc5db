#pragma once
// The wallpaper of a bare X server: the picture, scaled to fill the screen,
// becomes the root window's background pixmap and is announced through the
// _XROOTPMAP_ID and ESETROOT_PMAP_ID properties that compositors and
// pseudo-transparent programs read. The pixmap outlives the connection; the
// one set before by the same convention is released.

#include <memory>
#include <string>

namespace platform {

class TBitmap;

// The display named by DISPLAY; false when there is none, the file is not a
// valid bitmap or the server refused the request.
bool SetX11RootPicture(const std::string &bitmapFile);
bool SetX11RootPicture(const TBitmap &picture);

// The same in three steps, so that the scaling can run while the picture's
// file is written: the constructor connects and makes the image, Scale()
// fills it from the picture (memory only: it may run on another thread while
// the constructing thread goes on), Show() sets the root window's picture
// (false when any step failed). The picture must outlive the object.
class TX11RootPicture {
public:
    explicit TX11RootPicture(const TBitmap &picture);
    ~TX11RootPicture();
    TX11RootPicture(const TX11RootPicture &) = delete;
    TX11RootPicture &operator=(const TX11RootPicture &) = delete;

    void Scale() noexcept;
    bool Show();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
