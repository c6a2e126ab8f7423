#pragma once

#include <functional>

class QWidget;

namespace pelmora {

// A window of the program that the X server destroyed without the program asking (another
// program's `xdotool windowclose`, a window manager that died and took its frames with it) is
// closed as its close box would close it: a dialog gets IDCANCEL (once a running job has
// ended), a message box its escape button. Without that the program would run on with no
// window, or wait for an answer that nobody can give. The watch is set up with the first open
// dialog and ends with the last.
class LostWindows {
public:
    // DIALOG is closed by WHENLOST when its window is lost; any other window by its close().
    static void Add(const QWidget &dialog, std::function<void()> whenLost);
    static void Remove(const QWidget &dialog);
};

} // namespace pelmora
