/*
 * Replaces Qt's output when no display can be opened with a one-line notice. DisplayIsNamed checks
 * the environment before Qt starts; DisplayFailureGuard, alive while Qt starts, installs a message
 * handler that prints the notice and exits with status 1 on a fatal message and keeps all other
 * messages. Its destructor restores the earlier handler and replays the kept messages through it
 * in order. The program name, the earlier handler and the kept messages are file-wide, so one
 * guard at a time is assumed.
 */
#include "framework/qt/DisplayCheck.h"

#include "text/OutsideText.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pelmora {

namespace {

std::string g_programName;
QtMessageHandler g_previousHandler = nullptr;
struct KeptMessage {
    QtMsgType type;
    QString category;
    QString text;
};
std::vector<KeptMessage> g_kept;

bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void PrintNoDisplay(const char *why) {
    std::fprintf(stderr,
                 "%s: cannot open a window: %s. Start it in a desktop session (or set DISPLAY), "
                 "or use pelmora-cli in a terminal.\n",
                 g_programName.c_str(), why);
}

void KeepOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const std::string why =
            display.isEmpty()
                ? std::string("no display")
                : "no display at DISPLAY=" + EscapeOutsideTextForPeople(display.toStdString());
        PrintNoDisplay(why.c_str());
        // Ends at once, before Qt's own fatal handling can print its page and abort.
        std::_Exit(1);
    }
    // The category is copied, as the context only points at it.
    g_kept.push_back({type, QString::fromUtf8(context.category), text});
}

} // namespace

bool DisplayIsNamed(const std::string &programName) {
    g_programName = programName;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform means Qt's default, counted as needing a display; a platform such as
    // offscreen passes.
    const bool needsDisplay =
        platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
    if (!needsDisplay || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) {
        return true;
    }
    PrintNoDisplay("DISPLAY is not set");
    return false;
}

DisplayFailureGuard::DisplayFailureGuard(const std::string &programName) {
    g_programName = programName;
    g_previousHandler = qInstallMessageHandler(KeepOrFail);
}

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(g_previousHandler);
    for (const KeptMessage &message : g_kept) {
        const QByteArray category = message.category.toUtf8();
        // No file, line or function is known any more; an empty category is passed as nullptr.
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
    g_kept.clear();
}

} // namespace pelmora
