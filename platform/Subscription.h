// A handle to something the caller is listening to (a notification, a watched process, a key
// monitor). Destroying the handle ends the subscription; after the destructor returns the
// callback is not called again.
#pragma once

namespace quillet {

class Subscription {
public:
    virtual ~Subscription() = default;
};

} // namespace quillet
