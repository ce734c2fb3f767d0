#include "app/update/WorkspaceURLOpener.h"

#include <cstdio>

namespace quillet {

bool WorkspaceURLOpener::open(const std::string& url) {
    const Status opened = workspace.openUrl(url);
    // The address is not logged: the reason is enough, and addresses can carry tokens.
    if (!opened)
        std::fprintf(stderr, "quillet: the download page could not be opened: %s\n",
                     opened.error().description.c_str());
    return opened.has_value();
}

} // namespace quillet
