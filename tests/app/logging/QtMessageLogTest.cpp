/*
 * Tests QtMessageLog, the handler that turns Qt's log messages into lines prefixed "quillet: " and
 * passes them to a sink callback. Messages go through handle() directly, or through Qt itself once
 * install() is in effect; the log removes repeats, hides debug and info unless its switch is on,
 * and stops after a fixed number of distinct lines. The switch is read from an environment
 * variable, which the last test sets and clears.
 */
#include "app/logging/QtMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

struct Message {
    QtMsgType type;
    const char* category;
    QString text;
};

// Each call builds a new log, so duplicate tracking and the line cap start empty; the context
// carries only the category, with no file, line or function.
std::vector<std::string> linesFor(bool showDebug, const std::vector<Message>& messages) {
    std::vector<std::string> lines;
    QtMessageLog log(showDebug, [&](const std::string& line) { lines.push_back(line); });
    for (const Message& message : messages)
        log.handle(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category),
                   message.text);
    return lines;
}

TEST(QtMessageLogTest, EachDistinctLineIsPrefixedAndSaidOnce) {
    const QString font = QStringLiteral("OpenType support missing for \"Noto Sans\", script 11");
    const std::vector<Message> messages = {
        {QtWarningMsg, "default", font},
        {QtWarningMsg, "default", font},
        {QtCriticalMsg, "default", font},
        {QtWarningMsg, "default", QStringLiteral("OpenType support missing, script 12")},
        {QtWarningMsg, "qt.qpa.xcb", QStringLiteral("QXcbConnection: XCB error: 3")},
        {QtWarningMsg, nullptr, QStringLiteral("first\nsecond\n")},
        {QtDebugMsg, "default", QStringLiteral("a debug message")},
        {QtInfoMsg, "qt.qpa", QStringLiteral("an info message")},
        // Qt ends the program after a fatal message, so it is never held back.
        {QtFatalMsg, "default", font},
    };
    const std::string fontLine = "quillet: OpenType support missing for \"Noto Sans\", script 11";
    // The repeated warning and the critical with the same text collapse into one line whatever
    // their type, the "default" category is left out of the prefix while other categories are
    // kept, newlines become spaces with the trailing one dropped, and the fatal message is emitted
    // although its text was already seen.
    EXPECT_EQ(linesFor(false, messages), (std::vector<std::string>{
                                             fontLine,
                                             "quillet: OpenType support missing, script 12",
                                             "quillet: qt.qpa.xcb: QXcbConnection: XCB error: 3",
                                             "quillet: first second",
                                             fontLine,
                                         }));
}

TEST(QtMessageLogTest, DebugAndInfoMessagesShowOnlyWithTheSwitch) {
    const std::vector<Message> messages = {
        {QtDebugMsg, "default", QStringLiteral("a debug message")},
        {QtDebugMsg, "default", QStringLiteral("a debug message")},
        {QtInfoMsg, "qt.qpa", QStringLiteral("an info message")},
    };
    // Debug and info are hidden when the switch is off; when on, the repeated debug line is still
    // said only once.
    EXPECT_TRUE(linesFor(false, messages).empty());
    EXPECT_EQ(
        linesFor(true, messages),
        (std::vector<std::string>{"quillet: a debug message", "quillet: qt.qpa: an info message"}));
}

TEST(QtMessageLogTest, AFloodOfDifferentMessagesIsCutOffWithOneLine) {
    std::vector<Message> messages;
    // Each message differs, so none are removed as duplicates and only the cap can limit the
    // output.
    for (std::size_t i = 0; i < QtMessageLog::maxDistinctLines + 50; ++i)
        messages.push_back({QtWarningMsg, "default", QString::number(i)});
    const auto lines = linesFor(false, messages);
    ASSERT_EQ(lines.size(), QtMessageLog::maxDistinctLines + 1);
    EXPECT_EQ(lines[QtMessageLog::maxDistinctLines - 1],
              "quillet: " + std::to_string(QtMessageLog::maxDistinctLines - 1));
    EXPECT_TRUE(lines.back().starts_with("quillet: ")) << lines.back();
}

TEST(QtMessageLogTest, InstalledLogReceivesQtsOwnMessages) {
    std::vector<std::string> lines;
    QtMessageLog log(false, [&](const std::string& line) { lines.push_back(line); });
    QtMessageLog::install(log);
    for (int i = 0; i < 3; ++i)
        qWarning("a warning from Qt");
    qDebug("a debug message");
    // Uninstalled before lines is read and before log leaves scope, so later Qt messages do not
    // reach a destroyed handler.
    QtMessageLog::uninstall();
    EXPECT_EQ(lines, std::vector<std::string>{"quillet: a warning from Qt"});
}

TEST(QtMessageLogTest, TheSwitchIsOnForAnyValueButEmptyAndZero) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        if (c.value)
            ::setenv(QtMessageLog::debugVariable, c.value, 1);
        else
            ::unsetenv(QtMessageLog::debugVariable);
        EXPECT_EQ(QtMessageLog::debugSwitchOn(), c.on) << (c.value ? c.value : "unset");
    }
    ::unsetenv(QtMessageLog::debugVariable);
}

} // namespace
} // namespace quillet
