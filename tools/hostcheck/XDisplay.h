#pragma once

// hostcheck's own connection to the X server, apart from the framework's:
// it reads a window's pixels as the server shows them and sends pointer
// events through the XTest extension, as a user's mouse would. Kept free of
// the framework's headers, whose names clash with Xlib's macros.

#include <cstdint>
#include <string>
#include <vector>

namespace hostcheck {

// Pixels as 0xAARRGGBB (alpha always 0xFF), row by row from the top left.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t at(int x, int y) const { return argb[index(x, y)]; }
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Opens the connection to $DISPLAY; an empty text when it worked, else
    // what is missing.
    std::string open();

    // Reads the window's whole area (with the windows inside it) as the
    // server shows it. False when the window is not mapped or not on screen.
    bool capture(unsigned long window, WindowPixels& out) const;

    // Moves the pointer to (x, y) in window coordinates, and presses or
    // releases the left button where the pointer is. Each call returns once
    // the server has handled it, so the events it makes already wait on the
    // windows' connections; the caller runs its message loop in between, as
    // time passes between a user's motions.
    bool movePointer(unsigned long window, int x, int y) const;
    void leftButton(bool down) const;

private:
    void* display = nullptr; // ::Display*
};

} // namespace hostcheck
