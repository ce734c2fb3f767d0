// What the HTTPS helper process and the program say to each other: one request on the
// helper's standard input, one outcome on its standard output, each a JSON document. The
// response body travels in base64, so any bytes survive. Both sides read with limits: what is
// malformed, too large or of another shape is ErrorCode::invalidData.
#pragma once

#include "core/common/Result.h"
#include "platform/HttpClient.h"

#include <QByteArray>

#include <cstddef>

namespace quillet::HttpHelperExchange {

// The largest request and the largest outcome either side reads.
inline constexpr std::size_t maxRequestBytes = 64 * 1024;
inline constexpr std::size_t maxBodyBytes = 4 * 1024 * 1024;
// The body in base64 plus room for the rest of the document.
inline constexpr std::size_t maxOutcomeBytes = maxBodyBytes / 3 * 4 + 8 + 64 * 1024;

QByteArray encodeRequest(const HttpRequest& request);
Result<HttpRequest> decodeRequest(const QByteArray& document);

QByteArray encodeOutcome(const Result<HttpResponse>& outcome);
// An encoded failure comes back as that failure; an unreadable document as invalidData.
Result<HttpResponse> decodeOutcome(const QByteArray& document);

} // namespace quillet::HttpHelperExchange
