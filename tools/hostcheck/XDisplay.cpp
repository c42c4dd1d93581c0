#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace hostcheck {

namespace {

::Display* dpy(void* display)
{
    return static_cast<::Display*>(display);
}

// The byte of a pixel value selected by a channel mask, scaled to 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255u + max / 2) / max);
}

// Xlib's default error handler ends the process. The framework installs a
// forgiving one only in its own applications, not in a console host like this
// one, and its windowing sends requests a bare server refuses (properties of
// a window manager that is not there), as every X client meets now and then.
// Errors are ignored here as the framework's handler ignores them.
int ignoreError(::Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XDisplay::XDisplay() = default;

XDisplay::~XDisplay()
{
    if (display != nullptr)
        XCloseDisplay(dpy(display));
}

std::string XDisplay::open()
{
    if (display != nullptr)
        return {};
    XSetErrorHandler(ignoreError);
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return "no X display";
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(display), &eventBase, &errorBase, &major, &minor))
        return "the X server lacks the XTest extension";
    return {};
}

bool XDisplay::capture(unsigned long window, WindowPixels& out) const
{
    if (display == nullptr)
        return false;
    ::Display* d = dpy(display);
    XSync(d, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    // A window partly off the screen cannot be read whole.
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(d, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const int screenW = WidthOfScreen(attributes.screen), screenH = HeightOfScreen(attributes.screen);
    if (rootX < 0 || rootY < 0 || rootX + attributes.width > screenW || rootY + attributes.height > screenH)
        return false;

    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    out.width = attributes.width;
    out.height = attributes.height;
    out.argb.resize(out.index(0, out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.argb[out.index(x, y)] = 0xFF000000u | channel(p, image->red_mask) << 16
                                        | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

bool XDisplay::movePointer(unsigned long window, int x, int y) const
{
    if (display == nullptr)
        return false;
    ::Display* d = dpy(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window, &attributes) == 0)
        return false;
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(d, window, attributes.root, x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, XScreenNumberOfScreen(attributes.screen), rootX, rootY, CurrentTime);
    XSync(d, False);
    return true;
}

void XDisplay::leftButton(bool down) const
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent(dpy(display), Button1, down ? True : False, CurrentTime);
    XSync(dpy(display), False);
}

} // namespace hostcheck
