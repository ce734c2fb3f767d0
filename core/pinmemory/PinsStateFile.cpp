/*
 * Reads and writes the saved pins as a JSON document. parsePinsState checks the whole text first:
 * its size, its nesting depth, its version and the "pins" list. It then hands each entry to
 * savedPin, which picks windowSource or displayRegion by "kind" and reads the mini window state.
 * Each reader is built from the member helpers, and the first error stops everything and is
 * returned as invalidData. pinJson writes the same member names, and serializePinsState reads each
 * entry back through savedPin before keeping it, so a name or a range changed on one side must
 * change on the other.
 */
#include "core/pinmemory/PinsStateFile.h"

#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/PreferenceKeys.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <utility>

namespace quillet {

using nlohmann::json;
namespace Limits = PinsStateLimits;

namespace {

// The document nests four levels; anything much deeper is not ours, and a deep one would
// cost a stack frame per level to take apart.
constexpr int maxNesting = 16;
// Fractions that add up to just over 1 through rounding still lie inside the window.
constexpr double cropTolerance = 1e-9;

// Every rejection in this file has the code invalidData; only the reason text differs.
std::unexpected<Error> rejected(const std::string& why) {
    return fail(ErrorCode::invalidData, why);
}

// The pointer points into `object`, so it is good only while the parsed document lives. A missing
// member is always an error; optional members such as "crop" are checked with contains before this
// is called.
Result<const json*> member(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end())
        return rejected(std::string("has no \"") + name + "\"");
    return &*found;
}

Result<std::string> textMember(const json& object, const char* name) {
    auto value = member(object, name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_string())
        return rejected(std::string("\"") + name + "\" is not text");
    std::string text = (*value)->get<std::string>();
    // The limit counts UTF-8 bytes, not characters.
    if (text.size() > Limits::maxTextBytes)
        return rejected(std::string("\"") + name + "\" is longer than " +
                        std::to_string(Limits::maxTextBytes) + " bytes");
    return text;
}

// Both bounds are inclusive. is_number also accepts integers, so 5 reads as 5.0.
Result<double> numberMember(const json& object, const char* name, double low, double high) {
    auto value = member(object, name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_number())
        return rejected(std::string("\"") + name + "\" is not a number");
    const double number = (*value)->get<double>();
    // isfinite comes first because NaN fails both comparisons and would otherwise get through as
    // in range.
    if (!std::isfinite(number) || number < low || number > high)
        return rejected(std::string("\"") + name + "\" is out of range");
    return number;
}

// A whole value written as 30.0 is not an integer in JSON terms and is rejected. Reading as 64-bit
// before the compare makes a value beyond int's range fail the check, so the cast below never
// truncates.
Result<int> integerMember(const json& object, const char* name, int low, int high) {
    auto value = member(object, name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_number_integer())
        return rejected(std::string("\"") + name + "\" is not a whole number");
    const auto number = (*value)->get<std::int64_t>();
    if (number < low || number > high)
        return rejected(std::string("\"") + name + "\" is out of range");
    return static_cast<int>(number);
}

// A missing member passes its own error through unchanged; only a member that is present but not
// an object gets this reason.
Result<const json*> objectMember(const json& object, const char* name) {
    auto value = member(object, name);
    if (value && !(*value)->is_object())
        return rejected(std::string("\"") + name + "\" is not an object");
    return value;
}

// A rectangle whose origin lies within ±maxCoordinate and whose size is positive and at most
// maxCoordinate.
Result<Rect> rectangle(const json& object) {
    const double far = Limits::maxCoordinate;
    auto x = numberMember(object, "x", -far, far);
    auto y = numberMember(object, "y", -far, far);
    auto width = numberMember(object, "width", 0, far);
    auto height = numberMember(object, "height", 0, far);
    // All four are read before any is checked, so the reported error is the first failing one in
    // the order x, y, width, height.
    for (const auto* part : {&x, &y, &width, &height})
        if (!*part)
            return std::unexpected(part->error());
    // numberMember's range includes 0, so a zero width or height needs this separate check.
    if (*width <= 0 || *height <= 0)
        return rejected("has an empty rectangle");
    return Rect{*x, *y, *width, *height};
}

Result<Rect> crop(const json& object) {
    auto x = numberMember(object, "x", 0, 1);
    auto y = numberMember(object, "y", 0, 1);
    auto width = numberMember(object, "width", 0, 1);
    auto height = numberMember(object, "height", 0, 1);
    for (const auto* part : {&x, &y, &width, &height})
        if (!*part)
            return std::unexpected(part->error());
    // The crop is checked as fractions of the source window. x 0.6 with width 0.5 reaches 1.1 and
    // is rejected; 0.3 plus 0.7, which adds to just over 1 in doubles, passes.
    if (*width <= 0 || *height <= 0 || *x + *width > 1 + cropTolerance ||
        *y + *height > 1 + cropTolerance)
        return rejected("has a crop outside its window");
    return Rect{*x, *y, *width, *height};
}

Result<SavedMiniWindow> miniWindow(const json& object) {
    // These dereference the preference keys' optional ranges, so both keys must carry one. The
    // frame rate bounds are cast to int from those range values.
    const PreferenceRange rates = *PreferenceKey::captureFrameRate.range;
    const PreferenceRange opacities = *PreferenceKey::miniWindowOpacity.range;
    auto frame = rectangle(object);
    if (!frame)
        return std::unexpected(frame.error());
    // The upper bound is 32767 / 320, about 102.4, the scale at which the panel width would reach
    // the coordinate limit.
    auto scale =
        numberMember(object, "scale", 0, Limits::maxCoordinate / MiniWindowSizing::baseWidth);
    if (!scale)
        return std::unexpected(scale.error());
    // A scale of exactly 0 is inside numberMember's inclusive range and has to be turned away
    // here.
    if (*scale <= 0)
        return rejected("\"scale\" is out of range");
    auto frameRate = integerMember(object, "frameRate", static_cast<int>(rates.low),
                                   static_cast<int>(rates.high));
    if (!frameRate)
        return std::unexpected(frameRate.error());
    auto opacity = numberMember(object, "opacity", opacities.low, opacities.high);
    if (!opacity)
        return std::unexpected(opacity.error());
    // The frame's x, y, width and height sit in the same object as scale, frameRate and opacity;
    // pinJson writes them that way.
    return SavedMiniWindow{
        .frame = *frame, .scale = *scale, .frameRate = *frameRate, .opacity = *opacity};
}

Result<SavedWindowSource> windowSource(const json& pin) {
    auto window = objectMember(pin, "window");
    if (!window)
        return std::unexpected(window.error());
    const json& fields = **window;
    SavedWindowSource source;
    // Pairs each JSON name with the field it fills. All six are required, even when empty.
    // "instance" and "class" map to instanceName and className, and pinJson must write the same
    // keys.
    const std::pair<const char*, std::string*> texts[] = {
        {"desktopFileId", &source.rule.window.desktopFileId},
        {"instance", &source.rule.window.instanceName},
        {"class", &source.rule.window.className},
        {"role", &source.rule.window.role},
        {"title", &source.rule.window.title},
        {"titleStem", &source.rule.titleStem},
    };
    for (const auto& [name, target] : texts) {
        auto text = textMember(fields, name);
        if (!text)
            return std::unexpected(text.error());
        *target = std::move(*text);
    }
    // "crop" is the only optional member. When it is absent the pin shows the whole window and
    // source.crop stays empty.
    if (pin.contains("crop")) {
        auto region = objectMember(pin, "crop");
        if (!region)
            return std::unexpected(region.error());
        auto fractions = crop(**region);
        if (!fractions)
            return std::unexpected(fractions.error());
        source.crop = *fractions;
    }
    return source;
}

Result<SavedDisplayRegion> displayRegion(const json& pin) {
    auto screen = objectMember(pin, "screen");
    if (!screen)
        return std::unexpected(screen.error());
    auto name = textMember(**screen, "name");
    if (!name)
        return std::unexpected(name.error());
    // 0..maxScreenIndex, that is 0..63.
    auto index = integerMember(**screen, "index", 0, Limits::maxScreenIndex);
    if (!index)
        return std::unexpected(index.error());
    auto rect = objectMember(pin, "rect");
    if (!rect)
        return std::unexpected(rect.error());
    auto area = rectangle(**rect);
    if (!area)
        return std::unexpected(area.error());
    return SavedDisplayRegion{.screenName = std::move(*name), .screenIndex = *index, .rect = *area};
}

// "kind" must be exactly "window" or "display". Any other value rejects the whole file instead of
// skipping this one pin.
Result<SavedPin> savedPin(const json& pin) {
    if (!pin.is_object())
        return rejected("holds a pin that is not an object");
    auto kind = textMember(pin, "kind");
    if (!kind)
        return std::unexpected(kind.error());
    SavedPin saved;
    if (*kind == "window") {
        auto source = windowSource(pin);
        if (!source)
            return std::unexpected(source.error());
        saved.source = std::move(*source);
    } else if (*kind == "display") {
        auto source = displayRegion(pin);
        if (!source)
            return std::unexpected(source.error());
        saved.source = std::move(*source);
    } else {
        return rejected("holds a pin of an unknown kind");
    }
    // The mini window is read after the source, so a pin with both parts bad reports the source's
    // error.
    auto window = objectMember(pin, "miniWindow");
    if (!window)
        return std::unexpected(window.error());
    auto state = miniWindow(**window);
    if (!state)
        return std::unexpected(state.error());
    saved.miniWindow = *state;
    return saved;
}

json rectJson(const Rect& rect) {
    return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

// Writes the exact inverse of savedPin. The variant has two alternatives, so the else branch is
// always a display region.
json pinJson(const SavedPin& pin) {
    json entry = json::object();
    if (const auto* window = std::get_if<SavedWindowSource>(&pin.source)) {
        const WindowIdentity& identity = window->rule.window;
        entry["kind"] = "window";
        entry["window"] = {{"desktopFileId", identity.desktopFileId},
                           {"instance", identity.instanceName},
                           {"class", identity.className},
                           {"role", identity.role},
                           {"title", identity.title},
                           {"titleStem", window->rule.titleStem}};
        if (window->crop)
            entry["crop"] = rectJson(*window->crop);
    } else {
        const auto& region = std::get<SavedDisplayRegion>(pin.source);
        entry["kind"] = "display";
        entry["screen"] = {{"name", region.screenName}, {"index", region.screenIndex}};
        entry["rect"] = rectJson(region.rect);
    }
    // The frame's members are written flat, and the other three values are added beside them in
    // the same object.
    json state = rectJson(pin.miniWindow.frame);
    state["scale"] = pin.miniWindow.scale;
    state["frameRate"] = pin.miniWindow.frameRate;
    state["opacity"] = pin.miniWindow.opacity;
    entry["miniWindow"] = std::move(state);
    return entry;
}

} // namespace

Result<std::vector<SavedPin>> parsePinsState(std::string_view bytes) {
    if (bytes.size() > Limits::maxFileBytes)
        return rejected("is larger than " + std::to_string(Limits::maxFileBytes) + " bytes");
    bool tooDeep = false;
    // nlohmann calls this for every parse event. Starting an object or array at depth 16 or more
    // sets tooDeep. From then on every event returns false, so the rest of the text is discarded.
    // The document itself nests only four levels.
    const auto depthLimit = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= maxNesting)
            tooDeep = true;
        return !tooDeep;
    };
    // With exceptions off, malformed text gives a discarded value instead of throwing. The tooDeep
    // check comes first so that deep input reports its own reason.
    const json document = json::parse(bytes, depthLimit, false);
    if (tooDeep)
        return rejected("nests deeper than " + std::to_string(maxNesting) + " levels");
    if (document.is_discarded() || !document.is_object())
        return rejected("is not a JSON object");
    auto version = member(document, "version");
    if (!version)
        return std::unexpected(version.error());
    // The version must be an integer equal to formatVersion; 1.0 is rejected because it is not an
    // integer.
    if (!(*version)->is_number_integer() ||
        (*version)->get<std::int64_t>() != Limits::formatVersion)
        return rejected("is not of version " + std::to_string(Limits::formatVersion));
    auto list = member(document, "pins");
    if (!list)
        return std::unexpected(list.error());
    if (!(*list)->is_array())
        return rejected("has \"pins\" that is not a list");
    // The count is checked before any pin is read, which also bounds the reserve below by maxPins.
    if ((*list)->size() > Limits::maxPins)
        return rejected("holds more than " + std::to_string(Limits::maxPins) + " pins");
    std::vector<SavedPin> pins;
    pins.reserve((*list)->size());
    // The first bad entry fails the whole file, and pins read before it are dropped with it.
    for (const json& entry : **list) {
        auto pin = savedPin(entry);
        if (!pin)
            return std::unexpected(pin.error());
        pins.push_back(std::move(*pin));
    }
    return pins;
}

std::string serializePinsState(std::span<const SavedPin> pins) {
    json list = json::array();
    for (const SavedPin& pin : pins) {
        // The cap counts written entries only, because rejected pins are skipped without being
        // added. For example, with 120 pins of which 5 among the first 105 are rejected, the 100
        // accepted ones among those 105 are written.
        if (list.size() == Limits::maxPins)
            break;
        // Written only when it reads back: one bad pin must not cost the user every other.
        json entry = pinJson(pin);
        // The same validation as reading, so a pin holding, say, an opacity outside the
        // preference's range is left out without any error.
        if (savedPin(entry))
            list.push_back(std::move(entry));
    }
    // dump indents by one tab per level and keeps non-ASCII text as UTF-8 rather than escaping it;
    // the file ends with a newline.
    const json document = {{"version", Limits::formatVersion}, {"pins", std::move(list)}};
    // The texts come as UTF-8 from the platform; should one not be, it is written repaired
    // rather than thrown over.
    return document.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

} // namespace quillet
