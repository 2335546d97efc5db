#include "platform/desktop/X11Wallpaper.h"

#include "platform/picture/Bitmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace platform {

namespace {

// Xlib's default error handler ends the process; while we talk to the server
// its errors are only counted. Only the main thread sets the wallpaper.
int g_xErrors = 0;
int CountError(Display *, XErrorEvent *) {
    ++g_xErrors;
    return 0;
}

struct ErrorTrap {
    XErrorHandler previous;
    ErrorTrap() : previous(XSetErrorHandler(CountError)) { g_xErrors = 0; }
    ~ErrorTrap() { XSetErrorHandler(previous); }
};

struct ChannelOfMask {
    int shift = 0;
    int bits = 0;
    explicit ChannelOfMask(unsigned long mask) {
        if (!mask)
            return;
        while (!((mask >> shift) & 1ul))
            ++shift;
        while ((mask >> (shift + bits)) & 1ul)
            ++bits;
    }
    unsigned long Put(unsigned value) const {
        if (bits == 0)
            return 0;
        return static_cast<unsigned long>(bits >= 8 ? value << (bits - 8) : value >> (8 - bits)) << shift;
    }
};

// Block edges that map the destination onto the centred part of the source
// that fills it (the picture keeps its proportions; what sticks out is cut).
std::vector<int> Edges(int dest, int source, double scale) {
    const double crop = dest / scale;
    const double offset = (source - crop) / 2;
    std::vector<int> edges(static_cast<std::size_t>(dest) + 1);
    for (int i = 0; i <= dest; ++i)
        edges[static_cast<std::size_t>(i)] =
            std::clamp(static_cast<int>(std::lround(offset + i * crop / dest)), 0, source);
    return edges;
}

// Fills the image with the picture scaled to cover it: each screen pixel is
// the mean of the picture pixels it covers. The picture rows of one screen row
// are first added up column by column in one pass over memory, then the
// columns of each screen pixel.
void Scale(const TBitmap &picture, XImage *image, int width, int height, const Visual *visual) {
    const double scale = std::max(static_cast<double>(width) / picture.Width(),
                                  static_cast<double>(height) / picture.Height());
    const std::vector<int> xs = Edges(width, picture.Width(), scale);
    const std::vector<int> ys = Edges(height, picture.Height(), scale);
    const ChannelOfMask red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    // 32-bit pixels in the machine's own byte order are stored directly.
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const std::uint8_t *>(&probe) == 1;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == (littleEndian ? LSBFirst : MSBFirst);
    // Only the columns the screen shows are added up.
    const std::size_t first = static_cast<std::size_t>(std::min(xs.front(), picture.Width() - 1)) * 3;
    const std::size_t last = static_cast<std::size_t>(std::min(xs.back() + 1, picture.Width())) * 3;
    std::vector<std::uint64_t> columns(static_cast<std::size_t>(picture.Width()) * 3);
    for (int dy = 0; dy < height; ++dy) {
        const int y0 = std::min(ys[dy], picture.Height() - 1);
        const int y1 = std::max(ys[dy + 1], y0 + 1);
        std::fill(columns.begin() + static_cast<std::ptrdiff_t>(first), columns.begin() + static_cast<std::ptrdiff_t>(last), 0);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t *p = picture.ScanLine(y);
            for (std::size_t i = first; i < last; ++i)
                columns[i] += p[i];
        }
        auto *row = reinterpret_cast<std::uint32_t *>(image->data + static_cast<std::size_t>(dy) * image->bytes_per_line);
        for (int dx = 0; dx < width; ++dx) {
            const int x0 = std::min(xs[dx], picture.Width() - 1);
            const int x1 = std::max(xs[dx + 1], x0 + 1);
            std::uint64_t sum[3] = {0, 0, 0};
            for (const std::uint64_t *c = &columns[static_cast<std::size_t>(x0) * 3],
                                     *end = &columns[static_cast<std::size_t>(x1) * 3];
                 c != end; c += 3) {
                sum[0] += c[0];
                sum[1] += c[1];
                sum[2] += c[2];
            }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            const unsigned b = static_cast<unsigned>((sum[0] + n / 2) / n);
            const unsigned g = static_cast<unsigned>((sum[1] + n / 2) / n);
            const unsigned r = static_cast<unsigned>((sum[2] + n / 2) / n);
            const unsigned long value = red.Put(r) | green.Put(g) | blue.Put(b);
            if (direct)
                row[dx] = static_cast<std::uint32_t>(value);
            else
                XPutPixel(image, dx, dy, value);
        }
    }
}

// The pixmap a property names, or None.
Pixmap ReadPixmapProperty(Display *display, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data)
        pixmap = *reinterpret_cast<Pixmap *>(data);
    if (data)
        XFree(data);
    return pixmap;
}

bool SetRoot(Display *display, const TBitmap &picture) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual *visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        return false;
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);

    XImage *image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return false;
    std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height));
    image->data = pixels.data();
    Scale(picture, image, width, height, visual);

    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display, gc);
    image->data = nullptr; // the vector owns the pixels
    XDestroyImage(image);

    // The pixmap set before by a program following the same convention lives in
    // a connection kept for it; releasing that connection frees it.
    const Atom rootId = XInternAtom(display, "_XROOTPMAP_ID", False);
    const Atom esetrootId = XInternAtom(display, "ESETROOT_PMAP_ID", False);
    const Pixmap old = ReadPixmapProperty(display, root, rootId);
    if (old != None && old == ReadPixmapProperty(display, root, esetrootId))
        XKillClient(display, old);
    XSync(display, False);
    const int errorsBefore = g_xErrors; // a stale old pixmap is no failure

    XChangeProperty(display, root, rootId, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pixmap), 1);
    XChangeProperty(display, root, esetrootId, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pixmap), 1);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XSetCloseDownMode(display, RetainPermanent);
    XSync(display, False);
    return g_xErrors == errorsBefore;
}

} // namespace

bool SetX11RootPicture(const TBitmap &picture) {
    if (picture.Empty())
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool done = false;
    {
        ErrorTrap trap;
        try {
            done = SetRoot(display, picture);
        } catch (const std::exception &) {
            done = false;
        }
        XSync(display, False);
    }
    XCloseDisplay(display);
    return done;
}

bool SetX11RootPicture(const std::string &bitmapFile) {
    try {
        TBitmap picture;
        picture.LoadFromFile(bitmapFile);
        return SetX11RootPicture(picture);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace platform
