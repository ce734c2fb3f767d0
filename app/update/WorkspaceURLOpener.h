// Opens web addresses with the desktop's handler through the platform's workspace (xdg-open
// without a shell on X11). A refusal is logged and reported as not opened.
#pragma once

#include "core/updates/AppURLOpener.h"
#include "platform/Workspace.h"

namespace quillet {

class WorkspaceURLOpener final : public AppURLOpener {
public:
    // `workspace` must outlive the opener.
    explicit WorkspaceURLOpener(Workspace& workspace) : workspace(workspace) {}

    bool open(const std::string& url) override;

private:
    Workspace& workspace;
};

} // namespace quillet
