#pragma once
// The wallpaper of a bare X server: the picture, scaled to fill the screen,
// becomes the root window's background pixmap and is announced through the
// _XROOTPMAP_ID and ESETROOT_PMAP_ID properties that compositors and
// pseudo-transparent programs read. The pixmap outlives the connection; the
// one set before by the same convention is released.

#include <string>

namespace platform {

class TBitmap;

// The display named by DISPLAY; false when there is none, the file is not a
// valid bitmap or the server refused the request.
bool SetX11RootPicture(const std::string &bitmapFile);
bool SetX11RootPicture(const TBitmap &picture);

} // namespace platform
