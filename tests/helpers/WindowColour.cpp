// A helper of the end-to-end tests: reads a window's pixels from the X server,
// as the user sees them, and counts those of one colour.
//
//   window_colour <window id> <rrggbb>
//
// Prints the count and exits 0; exits 1 when the window cannot be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_colour <window id> <rrggbb>\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const unsigned long wanted = std::strtoul(argv[2], nullptr, 16);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    XWindowAttributes attributes;
    XImage *image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "window %s cannot be read\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    long count = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            // A true-colour visual with 8 bits a channel (Xvfb at depth 24).
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long rgb =
                (pixel & image->red_mask) | (pixel & image->green_mask) | (pixel & image->blue_mask);
            if (rgb == wanted)
                ++count;
        }
    std::printf("%ld\n", count);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
