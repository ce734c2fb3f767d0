// Qt's own messages (from the platform plugin, fonts, widgets) as Quillet's log lines: each
// starts with "quillet: ", each distinct line goes out once however often Qt repeats it (a
// font warning can come hundreds of times per menu opening), and debug and info messages
// only while the debug switch is on.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

namespace quillet {

class QtMessageLog {
public:
    // Receives whole lines without their newline.
    using Sink = std::function<void(const std::string& line)>;

    // Distinct lines remembered. A program that says more than this is flooding the log:
    // what follows is left out, and that is said once.
    static constexpr std::size_t maxDistinctLines = 1000;
    // The environment variable that shows Qt's debug and info messages too.
    static constexpr const char* debugVariable = "QUILLET_DEBUG";

    QtMessageLog(bool showDebug, Sink sink);
    QtMessageLog(const QtMessageLog&) = delete;
    QtMessageLog& operator=(const QtMessageLog&) = delete;

    // Hands one message on, unless it is below the level shown or was said already. Safe
    // from any thread.
    void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Makes `log` receive every Qt message of the process, until uninstall(). `log` must
    // outlive that.
    static void install(QtMessageLog& log);
    static void uninstall();
    // Whether debugVariable is set to something other than "" or "0".
    static bool debugSwitchOn();

private:
    bool showDebug;
    Sink sink;
    std::mutex mutex;
    std::unordered_set<std::string> said;
    bool saidFlood = false;
};

} // namespace quillet
