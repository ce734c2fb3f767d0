// Which texts a release manifest may give as its publication time. The time itself is not
// kept: a manifest with a date that cannot be read is rejected, one with a valid date is
// accepted whatever the date.
#pragma once

#include <string_view>

namespace quillet::PublicationDate {

// An internet date-time (RFC 3339: 2025-01-31T08:00:00Z, with an optional fraction of a
// second and a "Z" or ±hh:mm offset), or "yyyy-MM-dd HH:mm:ss" in UTC. Every field must
// be in range for its calendar date: no 13th month, no 30 February, no hour 24.
bool isValid(std::string_view text);

} // namespace quillet::PublicationDate
