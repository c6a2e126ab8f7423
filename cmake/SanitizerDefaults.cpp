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

// ThreadSanitizer (PELMORA_TSAN): the first data race ends the program.
__attribute__((used, visibility("default"))) const char *__tsan_default_options() {
    return "halt_on_error=1:exitcode=" PELMORA_STATUS(PELMORA_SANITIZER_EXIT_STATUS);
}

} // extern "C"
