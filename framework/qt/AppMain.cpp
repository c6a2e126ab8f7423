// The program's entry on Qt: starts Qt, names the application after its executable, runs the
// application object's InitInstance and returns ExitInstance's result as the exit status.
#include "framework/WinApp.h"
#include "framework/qt/DisplayCheck.h"
#include "framework/qt/QtHandles.h"
#include "generated/Version.h"
#include "res/resource.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace pelmora {

namespace {

int AfxWinMain(int argc, char *argv[]) {
    const std::string programName =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "pelmora";
    // The arguments that mean something: what a user of a packaged program expects.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%s %s\n", programName.c_str(), kVersion);
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf(
            "Usage: %s [--version | --help]\n\n"
            "Opens the Instrument Reset window: pick the serial port of a Tamrik or\n"
            "Orvandell laser-diode driver or TEC controller and click Reset to return it\n"
            "to its factory defaults. The port list follows devices as they come and go.\n\n"
            "Every reset is recorded, with the user and host names, in\n"
            "~/.local/state/pelmora/resets.jsonl (under $XDG_STATE_HOME when set); the\n"
            "system menu's \"Reset history...\" and 'pelmora-cli history' show it. Set\n"
            "PELMORA_RECORD_FILE to an empty value to keep no record.\n\n"
            "Without a window (terminals, scripts): pelmora-cli; see 'pelmora-cli --help'\n"
            "and 'man pelmora-cli'.\n\n"
            "  --version  print the program's name and version\n"
            "  --help     print this help\n",
            programName.c_str());
        return 0;
    }
    if (!DisplayIsNamed(programName)) {
        return 1;
    }
    // Qt sees the program's name only: other command-line arguments change nothing.
    int qtArgc = argc > 0 ? 1 : 0;
    auto guard = std::make_unique<DisplayFailureGuard>(programName);
    QApplication qtApp(qtArgc, argv);
    guard.reset();

    CWinApp &app = *AfxGetApp();
    AfxWinInit(app);
    QApplication::setWindowIcon(*ToIcon(app.LoadIcon(IDR_MAINFRAME)));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));
    // InitInstance runs the main dialog to its end; no message loop follows it.
    app.InitInstance();
    return app.ExitInstance();
}

} // namespace

} // namespace pelmora

int main(int argc, char *argv[]) {
    return pelmora::AfxWinMain(argc, argv);
}
