// The sanitizer build's settings, built into each of its programs so that running one (by
// ctest, a script or a person) needs no environment. A report ends the program at once with
// PELMORA_SANITIZER_EXIT_STATUS, a status that none of the programs uses itself, so that no
// test takes it for the program's own failure.
#define PELMORA_TEXT(x) #x
#define PELMORA_STATUS(x) PELMORA_TEXT(x)

extern "C" {

__attribute__((used, visibility("default"))) const char *__asan_default_options() {
    return "detect_leaks=1:exitcode=" PELMORA_STATUS(PELMORA_SANITIZER_EXIT_STATUS);
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:exitcode=" PELMORA_STATUS(
        PELMORA_SANITIZER_EXIT_STATUS);
}

// D-Bus, which Qt's X11 platform opens for accessibility, keeps a buffer to the end.
__attribute__((used, visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libdbus-1.so.3\n";
}

// ThreadSanitizer (PELMORA_TSAN): the first data race ends the program.
__attribute__((used, visibility("default"))) const char *__tsan_default_options() {
    return "halt_on_error=1:exitcode=" PELMORA_STATUS(PELMORA_SANITIZER_EXIT_STATUS);
}

// Qt and the GLib under its event loop are not built with ThreadSanitizer: Qt's locks are
// futexes that it cannot see, so what Qt does inside (its posted-event queue, which another
// thread may post to, its test library's watchdog) looks racy. Their calls are left out; the
// program's own memory and locks stay checked, and any of the program's data that only Qt's
// locks would guard is reported. (The X libraries under Qt's xcb platform would need more:
// the window's tests under this build run on the offscreen platform.)
__attribute__((used, visibility("default"))) const char *__tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6Test.so.6\n"
           "called_from_lib:libqoffscreen.so\n"
           "called_from_lib:libglib-2.0.so.0\n";
}

} // extern "C"
