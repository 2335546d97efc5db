// A helper of the end-to-end tests: reads a window's pixels from the X server,
// as the user sees them, and counts those of one colour.
//
//   window_colour <window id> <rrggbb> [<area rrggbb>]
//
// With an area colour, only the pixels within the smallest rectangle that
// holds every pixel of the area colour count (the text on a background of
// that colour). Prints the count and exits 0; exits 1 when the window cannot
// be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: window_colour <window id> <rrggbb> [<area rrggbb>]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const unsigned long wanted = std::strtoul(argv[2], nullptr, 16);
    const bool inArea = argc == 4;
    const unsigned long areaColour = inArea ? std::strtoul(argv[3], nullptr, 16) : 0;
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
    // A true-colour visual with 8 bits a channel (Xvfb at depth 24).
    const auto rgbAt = [image](int x, int y) {
        const unsigned long pixel = XGetPixel(image, x, y);
        return (pixel & image->red_mask) | (pixel & image->green_mask) | (pixel & image->blue_mask);
    };
    int left = 0, top = 0, right = image->width - 1, bottom = image->height - 1;
    if (inArea) {
        left = image->width;
        top = image->height;
        right = bottom = -1;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (rgbAt(x, y) == areaColour) {
                    left = x < left ? x : left;
                    right = x > right ? x : right;
                    top = y < top ? y : top;
                    bottom = y > bottom ? y : bottom;
                }
    }
    long count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (rgbAt(x, y) == wanted)
                ++count;
    std::printf("%ld\n", count);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
