#include "platform/desktop/X11Wallpaper.h"

#include "platform/EventPump.h"
#include "platform/picture/Bitmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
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

// The screen pixel value of each 8-bit level of one channel of the visual.
std::array<unsigned long, 256> ChannelTable(unsigned long mask) {
    int shift = 0, bits = 0;
    if (mask) {
        while (!((mask >> shift) & 1ul))
            ++shift;
        while ((mask >> (shift + bits)) & 1ul)
            ++bits;
    }
    std::array<unsigned long, 256> table{};
    for (unsigned value = 0; value < 256 && bits > 0; ++value)
        table[value] = static_cast<unsigned long>(bits >= 8 ? value << (bits - 8) : value >> (8 - bits)) << shift;
    return table;
}

// The picture pixels [first, first + count) that each screen pixel of one
// axis covers: the centred part of the picture that fills the screen (the
// picture keeps its proportions; what sticks out is cut), at least one each.
struct Spans {
    std::vector<int> first;
    std::vector<int> count;
};

Spans SpansOf(int dest, int source, double scale) {
    const double crop = dest / scale;
    const double offset = (source - crop) / 2;
    auto edge = [&](int i) { return std::clamp(static_cast<int>(std::lround(offset + i * crop / dest)), 0, source); };
    Spans spans;
    spans.first.resize(static_cast<std::size_t>(dest));
    spans.count.resize(static_cast<std::size_t>(dest));
    for (int i = 0; i < dest; ++i) {
        const int from = std::min(edge(i), source - 1);
        const int to = std::max(edge(i + 1), from + 1);
        spans.first[static_cast<std::size_t>(i)] = from;
        spans.count[static_cast<std::size_t>(i)] = to - from;
    }
    return spans;
}

// The rounded mean sum / n of n values of 0 to 255, as a multiplication: with
// m = ceil(2^63 / n), (sum + n / 2) * m >> 63 is the quotient exactly, because
// the numerator is below 256 n and 256 n * n stays below 2^63 for every area
// of a picture within the size limits.
__extension__ using Wide = unsigned __int128;
struct Mean {
    std::uint64_t multiplier = 0;
    std::uint64_t half = 0;
    static Mean For(std::uint64_t n) { return {static_cast<std::uint64_t>(((Wide(1) << 63) + n - 1) / n), n / 2}; }
    unsigned Of(std::uint64_t sum) const { return static_cast<unsigned>((Wide(sum + half) * multiplier) >> 63); }
};

// Fills the image with the picture scaled to cover it: each screen pixel is
// the mean of the picture pixels it covers. The spans of the screen's rows and
// columns, and the means of each area they give, are worked out once; the
// picture rows of one screen row are then added up column by column in one
// pass over memory, then the columns of each screen pixel.
void Scale(const TBitmap &picture, XImage *image, int width, int height, const Visual *visual) {
    const double scale =
        std::max(static_cast<double>(width) / picture.Width(), static_cast<double>(height) / picture.Height());
    const Spans xs = SpansOf(width, picture.Width(), scale);
    const Spans ys = SpansOf(height, picture.Height(), scale);
    const std::array<unsigned long, 256> red = ChannelTable(visual->red_mask);
    const std::array<unsigned long, 256> green = ChannelTable(visual->green_mask);
    const std::array<unsigned long, 256> blue = ChannelTable(visual->blue_mask);
    // 32-bit pixels in the machine's own byte order are stored directly.
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const std::uint8_t *>(&probe) == 1;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == (littleEndian ? LSBFirst : MSBFirst);

    // The means of one screen row, by the number of picture rows it covers
    // (a handful of distinct numbers).
    std::map<int, std::vector<Mean>> meansByRows;
    auto meansOf = [&](int rows) -> const std::vector<Mean> & {
        std::vector<Mean> &means = meansByRows[rows];
        if (means.empty()) {
            means.resize(static_cast<std::size_t>(width));
            for (std::size_t dx = 0; dx < means.size(); ++dx)
                means[dx] = Mean::For(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(xs.count[dx]));
        }
        return means;
    };

    // Only the columns the screen shows are added up.
    const std::size_t first = static_cast<std::size_t>(xs.first.front()) * 3;
    const std::size_t last = static_cast<std::size_t>(xs.first.back() + xs.count.back()) * 3;
    // A column sum of every picture row stays below 2^32 (32768 x 255).
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(picture.Width()) * 3);
    for (int dy = 0; dy < height; ++dy) {
        const int y0 = ys.first[static_cast<std::size_t>(dy)];
        const int rows = ys.count[static_cast<std::size_t>(dy)];
        std::uint32_t *const sums = columns.data();
        {
            const std::uint8_t *p = picture.ScanLine(y0);
            for (std::size_t i = first; i < last; ++i)
                sums[i] = p[i];
        }
        for (int y = y0 + 1; y < y0 + rows; ++y) {
            const std::uint8_t *p = picture.ScanLine(y);
            for (std::size_t i = first; i < last; ++i)
                sums[i] += p[i];
        }
        const std::vector<Mean> &means = meansOf(rows);
        auto *row =
            reinterpret_cast<std::uint32_t *>(image->data + static_cast<std::size_t>(dy) * image->bytes_per_line);
        for (int dx = 0; dx < width; ++dx) {
            const std::size_t at = static_cast<std::size_t>(dx);
            const std::uint32_t *c = sums + static_cast<std::size_t>(xs.first[at]) * 3;
            const std::uint32_t *const end = c + static_cast<std::size_t>(xs.count[at]) * 3;
            std::uint64_t b = 0, g = 0, r = 0;
            for (; c != end; c += 3) {
                b += c[0];
                g += c[1];
                r += c[2];
            }
            const Mean &mean = means[at];
            const unsigned long value = red[mean.Of(r)] | green[mean.Of(g)] | blue[mean.Of(b)];
            if (direct)
                row[dx] = static_cast<std::uint32_t>(value);
            else
                XPutPixel(image, dx, dy, value);
        }
    }
}

// The image's pixels in memory shared with the server (MIT-SHM), so that the
// picture is not copied through the connection. Without the extension, or
// when the server cannot reach our memory (another machine, another IPC
// namespace), Image() is null and the caller sends the pixels itself.
class SharedImage {
public:
    SharedImage(Display *display, Visual *visual, int depth, int width, int height) : m_display(display) {
        if (!XShmQueryExtension(display))
            return;
        m_image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_info,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!m_image)
            return;
        m_info.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(height),
                   IPC_CREAT | 0600);
        void *memory = m_info.shmid >= 0 ? shmat(m_info.shmid, nullptr, 0) : reinterpret_cast<void *>(-1);
        if (memory == reinterpret_cast<void *>(-1)) {
            if (m_info.shmid >= 0)
                shmctl(m_info.shmid, IPC_RMID, nullptr);
            Drop();
            return;
        }
        m_info.shmaddr = m_image->data = static_cast<char *>(memory);
        m_info.readOnly = False;
        const int errors = g_xErrors;
        XShmAttach(display, &m_info);
        XSync(display, False);
        // Removed now, the segment goes once both sides have let go of it.
        shmctl(m_info.shmid, IPC_RMID, nullptr);
        if (g_xErrors != errors) {
            g_xErrors = errors;
            shmdt(m_info.shmaddr);
            Drop();
        }
    }
    ~SharedImage() {
        if (!m_image)
            return;
        XShmDetach(m_display, &m_info);
        XSync(m_display, False);
        shmdt(m_info.shmaddr);
        Drop();
    }
    SharedImage(const SharedImage &) = delete;
    SharedImage &operator=(const SharedImage &) = delete;

    XImage *Image() const { return m_image; }
    // Copies the image into the drawable; done when it returns.
    void Put(Drawable drawable, GC gc) {
        XShmPutImage(m_display, drawable, gc, m_image, 0, 0, 0, 0, static_cast<unsigned>(m_image->width),
                     static_cast<unsigned>(m_image->height), False);
        XSync(m_display, False);
    }

private:
    void Drop() {
        m_image->data = nullptr;
        XDestroyImage(m_image);
        m_image = nullptr;
    }

    Display *m_display;
    XShmSegmentInfo m_info{};
    XImage *m_image = nullptr;
};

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

// The server's root window and how its screen takes pixels.
struct RootScreen {
    Window root;
    Visual *visual;
    int depth;
    int width;
    int height;
};

// Shows the scaled picture as the root window's background pixmap and
// announces it; true when the server took every request.
bool ShowOnRoot(Display *display, const RootScreen &screen, XImage *image, SharedImage &shared) {
    const int width = screen.width, height = screen.height;
    const Window root = screen.root;
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(screen.depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    if (shared.Image())
        shared.Put(pixmap, gc);
    else
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display, gc);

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

// The connection, the screen and the image the picture is scaled into.
struct TX11RootPicture::Impl {
    const TBitmap &picture;
    Display *display = nullptr;
    RootScreen screen{};
    std::unique_ptr<SharedImage> shared;
    XImage *image = nullptr;
    std::vector<char> pixels; // the pixels when they go through the connection
    bool scaled = false;

    explicit Impl(const TBitmap &p) : picture(p) {}
    ~Impl() {
        if (!display)
            return;
        {
            ErrorTrap trap;
            if (image && !shared->Image()) {
                image->data = nullptr; // the vector owns the pixels
                XDestroyImage(image);
            }
            shared.reset();
            XSync(display, False);
        }
        XCloseDisplay(display);
    }
};

TX11RootPicture::TX11RootPicture(const TBitmap &picture) : m_impl(std::make_unique<Impl>(picture)) {
    if (picture.Empty())
        return;
    Impl &d = *m_impl;
    d.display = XOpenDisplay(nullptr);
    if (!d.display)
        return;
    ErrorTrap trap;
    const int number = DefaultScreen(d.display);
    d.screen = {RootWindow(d.display, number), DefaultVisual(d.display, number), DefaultDepth(d.display, number),
                DisplayWidth(d.display, number), DisplayHeight(d.display, number)};
    if (d.screen.visual->c_class != TrueColor && d.screen.visual->c_class != DirectColor)
        return;
    try {
        d.shared =
            std::make_unique<SharedImage>(d.display, d.screen.visual, d.screen.depth, d.screen.width, d.screen.height);
        d.image = d.shared->Image();
        if (!d.image) {
            d.image =
                XCreateImage(d.display, d.screen.visual, static_cast<unsigned>(d.screen.depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(d.screen.width), static_cast<unsigned>(d.screen.height), 32, 0);
            if (d.image) {
                d.pixels.resize(static_cast<std::size_t>(d.image->bytes_per_line) *
                                static_cast<std::size_t>(d.screen.height));
                d.image->data = d.pixels.data();
            }
        }
    } catch (const std::exception &) {
        if (d.image && !d.shared->Image()) {
            d.image->data = nullptr;
            XDestroyImage(d.image);
        }
        d.image = nullptr;
    }
    XSync(d.display, False);
}

TX11RootPicture::~TX11RootPicture() = default;

void TX11RootPicture::Scale() noexcept {
    Impl &d = *m_impl;
    if (!d.image)
        return;
    if (d.shared->Image()) {
        // The shared segment's pages are taken in one call, not one fault
        // each as the scale first writes them; where the system cannot, the
        // faults take them.
        ::madvise(d.image->data,
                  static_cast<std::size_t>(d.image->bytes_per_line) * static_cast<std::size_t>(d.screen.height),
                  MADV_POPULATE_WRITE);
    }
    try {
        platform::Scale(d.picture, d.image, d.screen.width, d.screen.height, d.screen.visual);
        d.scaled = true;
    } catch (const std::exception &) {
        d.scaled = false;
    }
}

bool TX11RootPicture::Show() {
    Impl &d = *m_impl;
    if (!d.scaled)
        return false;
    bool done = false;
    {
        ErrorTrap trap;
        done = ShowOnRoot(d.display, d.screen, d.image, *d.shared);
        XSync(d.display, False);
    }
    return done;
}

bool SetX11RootPicture(const TBitmap &picture) {
    TX11RootPicture root(picture);
    // The scaling of a large picture takes a while: the windows go on
    // answering meanwhile.
    RunWhileProcessingEvents([&] { root.Scale(); });
    return root.Show();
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
