/*
 * Checks the JSON pins-state file. serializePinsState writes saved pins, each a window source with
 * an identity rule and optional crop or a display region, plus mini-window settings.
 * parsePinsState reads them back or fails with invalidData and a description. Reading rejects the
 * whole document on any missing, mistyped or out-of-range value and on oversize input, while
 * writing leaves out pins that could not be read back and caps the list, so what is written
 * parses.
 */
#include "core/pinmemory/PinsStateFile.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using nlohmann::json;
namespace Limits = PinsStateLimits;

// A cropped window pin; its crop reaches x + width = 0.625, inside the unit range that the crop
// cases below test against.
SavedPin regionOfXterm() {
    return {.source = SavedWindowSource{.rule = PinIdentityRule::from({.instanceName = "xterm",
                                                                       .className = "XTerm",
                                                                       .title = "make — build"}),
                                        .crop = Rect{0.125, 0.25, 0.5, 0.75}},
            .miniWindow = {
                .frame = {900, 500.5, 384, 240}, .scale = 1.2, .frameRate = 24, .opacity = 0.85}};
}

// A whole-window pin with quotes and CJK text to escape, a negative x, and frame rate and opacity
// near the low ends of their ranges.
SavedPin wholeEditor() {
    return {
        .source =
            SavedWindowSource{.rule = PinIdentityRule::from({.desktopFileId = "org.example.Editor",
                                                             .instanceName = "editor",
                                                             .className = "Editor",
                                                             .role = "main",
                                                             .title = "报告 \"v2\" — 文字处理"})},
        .miniWindow = {.frame = {-200, 40, 160, 60}, .scale = 0.5, .frameRate = 1, .opacity = 0.1}};
}

// A display-region pin at the top ends: frame rate 60 and opacity 1.
SavedPin displayCorner() {
    return {
        .source =
            SavedDisplayRegion{.screenName = "HDMI-1", .screenIndex = 1, .rect = {0, 0, 640, 480}},
        .miniWindow = {.frame = {10, 10, 1280, 960}, .scale = 4, .frameRate = 60, .opacity = 1}};
}

TEST(PinsStateFileTest, RoundTrip) {
    const std::vector<SavedPin> pins = {regionOfXterm(), wholeEditor(), displayCorner()};
    const auto read = parsePinsState(serializePinsState(pins));
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, pins);

    // An empty list also writes a valid document, which reads back as empty.
    const auto none = parsePinsState(serializePinsState({}));
    ASSERT_TRUE(none) << none.error().description;
    EXPECT_TRUE(none->empty());
}

// The members come out in key order because nlohmann::json objects keep sorted keys; they hold
// only identity, crop and placement, no image data.
TEST(PinsStateFileTest, HoldsNoWindowContentsAndIgnoresUnknownMembers) {
    json document = json::parse(serializePinsState(std::vector{regionOfXterm()}));
    const json& pin = document["pins"][0];
    std::vector<std::string> members;
    for (const auto& [key, value] : pin.items())
        members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"crop", "kind", "miniWindow", "window"}));

    // Members the reader does not know, at the top level or inside a pin, are skipped rather than
    // rejected.
    document["comment"] = "from a later build";
    document["pins"][0]["thumbnail"] = "ignored";
    const auto read = parsePinsState(document.dump());
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, std::vector{regionOfXterm()});
}

// Each row is a document the reader must refuse. The ranges shown include frame rate 1 to 60 in
// whole numbers, opacity up to 1 with 0.05 too low, scale above 0 and below 500, and crops inside
// the unit square with area.
TEST(PinsStateFileTest, RejectsBadDocuments) {
    const json valid = json::parse(
        serializePinsState(std::vector{regionOfXterm(), wholeEditor(), displayCorner()}));
    // One byte over the text limit, for the too-long cases.
    const std::string longText(Limits::maxTextBytes + 1, 'a');
    // Each case starts from a copy of the valid three-pin document and changes one thing.
    const auto edited = [&](std::function<void(json&)> edit) {
        json document = valid;
        edit(document);
        return document.dump();
    };
    // Pin 0 is the xterm region, 1 the editor and 2 the display region.
    const auto window = [](json& d) -> json& { return d["pins"][0]; };
    const auto display = [](json& d) -> json& { return d["pins"][2]; };
    const auto mini = [](json& d) -> json& { return d["pins"][1]["miniWindow"]; };

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "pins: none"},
        {"cut short", valid.dump().substr(0, valid.dump().size() / 2)},
        {"a list", "[]"},
        {"too deep", std::string(1000, '[') + std::string(1000, ']')},
        {"too large", valid.dump() + std::string(Limits::maxFileBytes, ' ')},
        {"no version", edited([](json& d) { d.erase("version"); })},
        {"a later version", edited([](json& d) { d["version"] = 2; })},
        {"version as text", edited([](json& d) { d["version"] = "1"; })},
        {"version as a fraction", edited([](json& d) { d["version"] = 1.5; })},
        {"no pins", edited([](json& d) { d.erase("pins"); })},
        {"pins not a list", edited([](json& d) { d["pins"] = json::object(); })},
        {"too many pins", edited([](json& d) {
             // Copies of the first pin are added until the list holds maxPins + 1.
             const json first = d["pins"][0];
             while (d["pins"].size() <= Limits::maxPins)
                 d["pins"].push_back(first);
         })},
        {"a pin that is a number", edited([](json& d) { d["pins"][0] = 7; })},
        {"unknown kind", edited([&](json& d) { window(d)["kind"] = "tab"; })},
        {"no kind", edited([&](json& d) { window(d).erase("kind"); })},
        {"no window identity", edited([&](json& d) { window(d).erase("window"); })},
        {"title too long", edited([&](json& d) { window(d)["window"]["title"] = longText; })},
        {"stem too long", edited([&](json& d) { window(d)["window"]["titleStem"] = longText; })},
        {"class not text", edited([&](json& d) { window(d)["window"]["class"] = 3; })},
        {"no role", edited([&](json& d) { window(d)["window"].erase("role"); })},
        {"crop not an object", edited([&](json& d) { window(d)["crop"] = "all"; })},
        {"crop past the right edge", edited([&](json& d) { window(d)["crop"]["width"] = 0.9; })},
        {"crop before the left edge", edited([&](json& d) { window(d)["crop"]["x"] = -0.1; })},
        {"crop without area", edited([&](json& d) { window(d)["crop"]["height"] = 0; })},
        {"no mini window", edited([&](json& d) { window(d).erase("miniWindow"); })},
        {"negative width", edited([&](json& d) { mini(d)["width"] = -160; })},
        {"zero height", edited([&](json& d) { mini(d)["height"] = 0; })},
        {"far off", edited([&](json& d) { mini(d)["x"] = 40000; })},
        {"width as text", edited([&](json& d) { mini(d)["width"] = "384"; })},
        {"not a number", edited([&](json& d) { mini(d)["y"] = nullptr; })},
        {"infinite",
         [&] {
             // nlohmann::json does not write infinity as a number, so a finite value is written
             // and its digits are replaced by 1e400, which overflows a double when read.
             std::string text = edited([&](json& d) { mini(d)["y"] = 123456; });
             return text.replace(text.find("123456"), 6, "1e400");
         }()},
        {"zero scale", edited([&](json& d) { mini(d)["scale"] = 0; })},
        {"huge scale", edited([&](json& d) { mini(d)["scale"] = 500; })},
        {"no frame rate", edited([&](json& d) { mini(d).erase("frameRate"); })},
        {"frame rate 0", edited([&](json& d) { mini(d)["frameRate"] = 0; })},
        {"frame rate 61", edited([&](json& d) { mini(d)["frameRate"] = 61; })},
        {"frame rate 100000", edited([&](json& d) { mini(d)["frameRate"] = 100000; })},
        {"frame rate a fraction", edited([&](json& d) { mini(d)["frameRate"] = 29.97; })},
        {"opacity below the setting's range", edited([&](json& d) { mini(d)["opacity"] = 0.05; })},
        {"opacity above 1", edited([&](json& d) { mini(d)["opacity"] = 1.01; })},
        {"screen index -1", edited([&](json& d) { display(d)["screen"]["index"] = -1; })},
        {"screen index too large",
         edited([&](json& d) { display(d)["screen"]["index"] = Limits::maxScreenIndex + 1; })},
        {"screen name too long", edited([&](json& d) { display(d)["screen"]["name"] = longText; })},
        {"no screen", edited([&](json& d) { display(d).erase("screen"); })},
        {"region without area", edited([&](json& d) { display(d)["rect"]["width"] = -1; })},
    };
    // Every case must fail with invalidData and a non-empty description, whatever the cause.
    for (const auto& c : cases) {
        const auto read = parsePinsState(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().code, ErrorCode::invalidData) << c.name;
        EXPECT_FALSE(read.error().description.empty()) << c.name;
    }
}

// Of the five pins only the two unchanged ones come back: the width that is not a number, frame
// rate 0 and the crop reaching x 0.5 + 0.6 = 1.1 are all dropped when writing.
TEST(PinsStateFileTest, WritesOnlyWhatReadsBack) {
    SavedPin notANumber = regionOfXterm();
    notANumber.miniWindow.frame.width = test::nan;
    SavedPin stopped = wholeEditor();
    stopped.miniWindow.frameRate = 0;
    SavedPin outside = regionOfXterm();
    outside.source = SavedWindowSource{.crop = Rect{0.5, 0.5, 0.6, 0.1}};
    const std::vector<SavedPin> pins = {notANumber, regionOfXterm(), stopped, outside,
                                        displayCorner()};

    const auto read = parsePinsState(serializePinsState(pins));
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, (std::vector{regionOfXterm(), displayCorner()}));
}

// A list of maxPins + 5 pins whose texts are all maxTextBytes of quote characters, each written as
// two bytes, must still fit in maxFileBytes, and only maxPins of them are written and read back.
TEST(PinsStateFileTest, TheLongestListStillFitsAndReadsBack) {
    // Texts at their longest, of characters JSON has to escape.
    SavedPin longest = wholeEditor();
    auto& rule = std::get<SavedWindowSource>(longest.source).rule;
    const std::string quotes(Limits::maxTextBytes, '"');
    rule.window = {quotes, quotes, quotes, quotes, quotes};
    rule.titleStem = quotes;
    std::get<SavedWindowSource>(longest.source).crop = Rect{0.1, 0.1, 0.8, 0.8};

    const std::vector<SavedPin> pins(Limits::maxPins + 5, longest);
    const std::string text = serializePinsState(pins);
    EXPECT_LE(text.size(), Limits::maxFileBytes);
    const auto read = parsePinsState(text);
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, std::vector<SavedPin>(Limits::maxPins, longest));
}

} // namespace
} // namespace quillet
