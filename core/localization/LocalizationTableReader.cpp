/*
 * Parses property-list XML into the two table types with pugixml. Both readers share load, which
 * keeps whitespace-only text, and rootDictionary, which demands a lone <dict> under <plist>.
 * forEachEntry walks a dictionary as alternating key and value siblings. readStrings discards the
 * whole file when any value is not a string. readPlurals skips entries without a count dictionary
 * and discards the file only when the key/value pairing is broken.
 */
#include "core/localization/LocalizationTableReader.h"

#include <pugixml.hpp>

#include <string_view>

namespace quillet::LocalizationTableReader {

namespace {

// The root <dict> of a property list, or an empty node.
pugi::xml_node rootDictionary(const pugi::xml_document& document) {
    const pugi::xml_node plist = document.document_element();
    if (std::string_view(plist.name()) != "plist")
        return {};
    const pugi::xml_node root = plist.first_child();
    // The dict must be the only child: anything after it rejects the file, and a node before it
    // fails the name check.
    if (std::string_view(root.name()) != "dict" || root.next_sibling())
        return {};
    return root;
}

bool load(pugi::xml_document& document, const std::filesystem::path& file) {
    // A template of nothing but spaces is still a template.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    return document.load_file(file.c_str(), options);
}

bool isElement(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// Calls `entry(key, value)` for each key/value pair of a <dict>; false when the
// dictionary is malformed (a value without a key, a key without a value).
template <class Entry> bool forEachEntry(pugi::xml_node dict, Entry entry) {
    // Each pass consumes two siblings, because the body sets `key` to the value before
    // next_sibling runs. A trailing key without a value, or a non-<key> node in key position,
    // returns false.
    for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
        const pugi::xml_node value = key.next_sibling();
        if (!isElement(key, "key") || !value)
            return false;
        entry(std::string(key.child_value()), value);
        key = value;
    }
    return true;
}

pugi::xml_node dictionaryEntry(pugi::xml_node dict, std::string_view wanted) {
    pugi::xml_node found;
    // When a key repeats, the last match wins. On a malformed dictionary, only the pairs before
    // the fault are searched, and a missing key leaves an empty node.
    forEachEntry(dict, [&](const std::string& key, pugi::xml_node value) {
        if (key == wanted)
            found = value;
    });
    return found;
}

std::optional<std::string> stringEntry(pugi::xml_node dict, std::string_view wanted) {
    const pugi::xml_node value = dictionaryEntry(dict, wanted);
    // An empty node fails this check too, so a missing entry and a non-string entry both give
    // nothing.
    if (!isElement(value, "string"))
        return std::nullopt;
    return std::string(value.child_value());
}

} // namespace

StringsTable readStrings(const std::filesystem::path& file) {
    pugi::xml_document document;
    if (!load(document, file))
        return {};
    const pugi::xml_node root = rootDictionary(document);
    if (!root)
        return {};
    StringsTable table;
    bool allStrings = true;
    const bool wellFormed = forEachEntry(root, [&](const std::string& key, pugi::xml_node value) {
        // A non-string value does not stop the walk; the flag empties the whole table afterwards.
        // For duplicate keys, insert_or_assign keeps the last value.
        if (!isElement(value, "string")) {
            allStrings = false;
            return;
        }
        table.insert_or_assign(key, std::string(value.child_value()));
    });
    if (!wellFormed || !allStrings)
        return {};
    return table;
}

PluralsTable readPlurals(const std::filesystem::path& file) {
    pugi::xml_document document;
    if (!load(document, file))
        return {};
    const pugi::xml_node root = rootDictionary(document);
    if (!root)
        return {};
    PluralsTable table;
    const bool wellFormed = forEachEntry(root, [&](const std::string& key, pugi::xml_node value) {
        // Non-dictionary values and entries without a count dictionary are skipped. "one" and
        // "other" are each optional.
        if (!isElement(value, "dict"))
            return;
        const pugi::xml_node count = dictionaryEntry(value, "count");
        if (!isElement(count, "dict"))
            return;
        table.insert_or_assign(key,
                               PluralForms{stringEntry(count, "one"), stringEntry(count, "other")});
    });
    // Only a broken key/value pairing, anywhere in the root dictionary, discards the entries
    // already collected.
    if (!wellFormed)
        return {};
    return table;
}

} // namespace quillet::LocalizationTableReader
