#include "app/logging/QtMessageLog.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

std::atomic<QtMessageLog*> installed = nullptr;

void dispatch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (QtMessageLog* log = installed.load())
        log->handle(type, context, message);
}

// One line: Qt's category when it names one, and the message with its line breaks turned
// into spaces, so every line of the log starts with the program's name.
std::string format(const QMessageLogContext& context, const QString& message) {
    std::string line = "quillet: ";
    if (context.category && std::strcmp(context.category, "default") != 0)
        line += std::string(context.category) + ": ";
    QString text = message.trimmed();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line + text.toStdString();
}

} // namespace

QtMessageLog::QtMessageLog(bool debug, Sink lineSink)
    : showDebug(debug), sink(std::move(lineSink)) {}

void QtMessageLog::handle(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if ((type == QtDebugMsg || type == QtInfoMsg) && !showDebug)
        return;
    std::string line = format(context, message);
    const std::lock_guard lock(mutex);
    // Qt ends the program after a fatal message: it is never held back.
    if (type != QtFatalMsg) {
        if (said.contains(line))
            return;
        if (said.size() >= maxDistinctLines) {
            if (!saidFlood)
                sink("quillet: Qt reports too many different messages; the rest are left out");
            saidFlood = true;
            return;
        }
        said.insert(line);
    }
    sink(line);
}

void QtMessageLog::install(QtMessageLog& log) {
    installed = &log;
    qInstallMessageHandler(dispatch);
}

void QtMessageLog::uninstall() {
    qInstallMessageHandler(nullptr);
    installed = nullptr;
}

bool QtMessageLog::debugSwitchOn() {
    const char* value = std::getenv(debugVariable);
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace quillet
