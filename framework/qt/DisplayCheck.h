#pragma once

#include <string>

namespace pelmora {

// Qt aborts with a page of its own diagnostics when it finds no display to open a window on.
// These say it in one line instead, naming DISPLAY and pelmora-cli, and end the program with
// exit status 1.

// Before Qt starts: a platform that needs a display (xcb, wayland, or the default), and neither
// DISPLAY nor WAYLAND_DISPLAY set. Returns false after printing the line.
bool DisplayIsNamed(const std::string &programName);

// While Qt starts: its fatal error for a display it could not open prints the line and ends the
// program; its other messages are kept and passed on once it has started.
class DisplayFailureGuard {
public:
    explicit DisplayFailureGuard(const std::string &programName);
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard &) = delete;
    DisplayFailureGuard &operator=(const DisplayFailureGuard &) = delete;
};

} // namespace pelmora
