/*
 * Builds the XML property-list text that the catalog tests write into temporary language bundles:
 * flat string tables and plural tables in the count-dictionary layout. It also runs a temporary
 * bundle folder whose write places a file in a named subdirectory.
 */
#include "LocalizationFixtures.h"

#include <fstream>
#include <stdexcept>

namespace quillet::test {

namespace {

// Only &, < and > are replaced, which is enough for text inside key and string elements; quotes
// need no escaping there.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Wraps body in the plist header and the root dictionary, so callers add only key and value pairs.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           body + "</dict>\n</plist>\n";
}

} // namespace

std::string stringsPlist(const Entries& entries) {
    std::string body;
    for (const auto& [key, value] : entries)
        body += "  <key>" + escaped(key) + "</key>\n  <string>" + escaped(value) + "</string>\n";
    return plist(body);
}

// Each key maps to a dictionary whose format string is %#@count@ and whose count entry holds the
// forms. An empty one or other is left out, which is how a test gives a missing form.
std::string pluralsPlist(const std::vector<PluralEntry>& entries) {
    std::string body;
    for (const auto& entry : entries) {
        body += "  <key>" + escaped(entry.key) +
                "</key>\n  <dict>\n"
                "    <key>NSStringLocalizedFormatKey</key>\n    <string>%#@count@</string>\n"
                "    <key>count</key>\n    <dict>\n"
                "      <key>NSStringFormatSpecTypeKey</key>\n"
                "      <string>NSStringPluralRuleType</string>\n";
        if (!entry.one.empty())
            body += "      <key>one</key>\n      <string>" + escaped(entry.one) + "</string>\n";
        if (!entry.other.empty())
            body += "      <key>other</key>\n      <string>" + escaped(entry.other) + "</string>\n";
        body += "    </dict>\n  </dict>\n";
    }
    return plist(body);
}

// directory is declared before root, so the temporary directory exists before root is built from
// it.
TemporaryBundle::TemporaryBundle() : root(directory / "QuilletLocalization.bundle") {
    std::filesystem::create_directories(root);
}

void TemporaryBundle::write(const std::string& directory, const std::string& file,
                            const std::string& contents) const {
    std::filesystem::create_directories(root / directory);
    // Binary mode writes contents byte for byte, with no newline translation. A failed open or
    // write leaves a bad stream and throws.
    std::ofstream out(root / directory / file, std::ios::binary);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write test bundle file " +
                                 (root / directory / file).string());
}

} // namespace quillet::test
