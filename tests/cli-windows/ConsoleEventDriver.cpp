// Starts a console program on a console of its own and, once a file holds a given text,
// presses Ctrl-C there as a person at the console would; exits with the program's exit
// status. For the Ctrl-C test of pelmora-cli.exe under Wine (tests/windows/run-ctrl-c-test).
//   ConsoleEventDriver WATCHED_FILE TEXT PROGRAM [ARG]...
// The program's standard output and error are the driver's; its standard input is the
// console, so that it asks its questions there. Exit status 98 when the text did not appear
// within 20 s, 99 when the program did not end within 10 s of Ctrl-C (it is ended then), 2 on
// wrong use.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

BOOL WINAPI LetPass(DWORD) {
    return TRUE;
}

std::string Quoted(const char *arg) {
    return std::string("\"") + arg + "\"";
}

bool FileHolds(const char *path, const std::string &text) {
    std::ifstream file(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: ConsoleEventDriver WATCHED_FILE TEXT PROGRAM [ARG]...\n");
        return 2;
    }
    std::string commandLine = Quoted(argv[3]);
    for (int i = 4; i < argc; ++i) {
        commandLine += " " + Quoted(argv[i]);
    }

    // A console of its own to share with the program, whatever this driver was started from;
    // the output stays where it went (a new console takes over the standard handles).
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    ::FreeConsole();
    ::AllocConsole();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE console =
        ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = console;
    startup.hStdOutput = output;
    startup.hStdError = error;
    ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::SetHandleInformation(error, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    // In the driver's process group: a new group would start with Ctrl-C ignored.
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "ConsoleEventDriver: cannot start %s (error %lu)\n", argv[3],
                     ::GetLastError());
        return 2;
    }
    const std::string text = argv[2];
    int waitedMs = 0;
    while (!FileHolds(argv[1], text)) {
        if (::WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0 ||
            (waitedMs += 10) > 20000) {
            ::TerminateProcess(process.hProcess, 98);
            return 98;
        }
    }
    // Everyone on the console gets it; the driver lets it pass.
    ::SetConsoleCtrlHandler(LetPass, TRUE);
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    DWORD status = 99;
    if (::WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(process.hProcess, &status);
    } else {
        ::TerminateProcess(process.hProcess, 99);
    }
    return static_cast<int>(status);
}
