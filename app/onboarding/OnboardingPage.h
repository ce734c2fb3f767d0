// The guide's five illustrated pages and the texts of its last one. The texts stay messages
// until they are drawn, so the pages follow the current language.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <vector>

namespace quillet {

// The gesture an illustration plays.
enum class FeatureIllustrationKind { create, preview, interact, openOriginal, resize };

struct OnboardingPage {
    LocalizedMessage title;
    LocalizedMessage body;
    FeatureIllustrationKind illustration;
    // One line under the illustration.
    LocalizedMessage callout;
};

// The illustrated pages, in order.
std::vector<OnboardingPage> onboardingPages();

// The last page, which shows the permissions and the two hover switches.
LocalizedMessage permissionPageTitle();
LocalizedMessage permissionPageBody();

} // namespace quillet
