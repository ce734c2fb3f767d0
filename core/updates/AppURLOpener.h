// Opens a web address in the user's browser.
#pragma once

#include <string>

namespace quillet {

class AppURLOpener {
public:
    virtual ~AppURLOpener() = default;

    // True when the address was handed to the system's opener.
    virtual bool open(const std::string& url) = 0;
};

} // namespace quillet
