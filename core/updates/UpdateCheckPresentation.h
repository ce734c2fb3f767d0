// What the update check window shows for the update coordinator's state: title, detail
// lines, symbol, spinner and buttons. The window draws this and keeps nothing else.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/updates/UpdateSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

class UpdateCoordinator;

enum class UpdateSymbol {
    none,
    // A downward arrow in a circle, in the accent colour.
    download,
    // A check mark in a green circle.
    upToDate,
    // An exclamation mark in an orange triangle.
    warning,
    // An "i" in a circle, in the secondary text colour.
    information,
};

struct UpdateCheckPresentation {
    LocalizedMessage title{MessageKey::requestFailed};
    // Shown one per line.
    std::vector<LocalizedMessage> detail;
    UpdateSymbol symbol = UpdateSymbol::none;
    bool spinnerVisible = false;
    bool primaryVisible = true;
    bool primaryEnabled = true;
    LocalizedMessage primaryTitle{MessageKey::requestFailed};
    bool reopenVisible = false;

    friend bool operator==(const UpdateCheckPresentation&,
                           const UpdateCheckPresentation&) = default;
};

// What the presentation is made from.
struct UpdateCheckFacts {
    UpdateSnapshot snapshot;
    std::optional<ValidatedRelease> availableRelease;
    bool isCachedRelease = false;
    std::optional<DownloadIntent> downloadIntent;
    // The running program's version.
    std::string runningVersion;

    static UpdateCheckFacts of(const UpdateCoordinator& coordinator, std::string runningVersion);
};

UpdateCheckPresentation presentUpdateCheck(const UpdateCheckFacts& facts);

} // namespace quillet
