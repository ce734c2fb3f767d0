// A virtual X session of a test's own, beside the one the test runs in: a server started
// with options of its own (one without an extension, say) by scripts/xsession, and stopped
// when the object goes. The helpers make connections, programs and xdotool reach it.
#pragma once

#include "tests/support/TemporaryDirectory.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {

class ExtraSession {
public:
    // `options` as scripts/xsession takes them, e.g. {"--without", "COMPOSITE"}; a session
    // that does not start fails the test (check isRunning()).
    explicit ExtraSession(const std::vector<std::string>& options);
    ExtraSession(const ExtraSession&) = delete;
    ExtraSession& operator=(const ExtraSession&) = delete;
    ~ExtraSession();

    bool isRunning() const { return !display.empty() && !authority.empty(); }
    // DISPLAY and XAUTHORITY for a program started in this session.
    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", display}, {"XAUTHORITY", authority}};
    }

    std::string display;
    std::string authority;

private:
    test::TemporaryDirectory state{"quillet-e2e-session"};
};

// Sets a variable of this process while it lives, then puts back what was there. XAUTHORITY
// is read when a connection is made, DISPLAY when a connection is made to "the display":
// connections made and programs started meanwhile see the new value.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    const char* name;
    std::optional<std::string> previous;
};

// Every connection made while this lives carries the extra session's cookie.
class SessionCookie {
public:
    explicit SessionCookie(const std::string& authority) : cookie("XAUTHORITY", authority) {}

private:
    ScopedVariable cookie;
};

// The extra session is "the display" while this lives: XTestDisplay, xdotool and import,
// when made or run meanwhile, act on it.
class EnteredSession {
public:
    explicit EnteredSession(const ExtraSession& session)
        : display("DISPLAY", session.display), cookie("XAUTHORITY", session.authority) {}

private:
    ScopedVariable display;
    ScopedVariable cookie;
};

} // namespace quillet::e2e
