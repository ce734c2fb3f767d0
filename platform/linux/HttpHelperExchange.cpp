/*
 * Converts HTTP requests and outcomes to and from compact JSON objects for the helper process.
 * Encoding takes its input as given. Decoding checks the size first, then that the text parses to
 * an object, then each field's type and range, and turns any mismatch into invalidData through
 * unreadable(). Error codes cross as names from one table, so both directions use the same
 * spellings.
 */
#include "platform/linux/HttpHelperExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <string_view>

namespace quillet::HttpHelperExchange {

namespace {

// Both nameOf and codeNamed walk this table. A code missing here is sent as internal, and a name
// missing here makes the answer unreadable.
constexpr std::array<std::pair<ErrorCode, std::string_view>, 8> errorNames{{
    {ErrorCode::unavailable, "unavailable"},
    {ErrorCode::notFound, "notFound"},
    {ErrorCode::permissionDenied, "permissionDenied"},
    {ErrorCode::io, "io"},
    {ErrorCode::invalidData, "invalidData"},
    {ErrorCode::network, "network"},
    {ErrorCode::cancelled, "cancelled"},
    {ErrorCode::internal, "internal"},
}};

QString nameOf(ErrorCode code) {
    for (const auto& [known, name] : errorNames)
        if (known == code)
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
    return QStringLiteral("internal");
}

std::optional<ErrorCode> codeNamed(const QString& name) {
    for (const auto& [code, known] : errorNames)
        if (name == QLatin1String(known.data(), qsizetype(known.size())))
            return code;
    return std::nullopt;
}

Error unreadable(const char* what) {
    return {ErrorCode::invalidData,
            std::string("the HTTPS helper's ") + what + " could not be read"};
}

std::optional<QJsonObject> objectOf(const QByteArray& document, std::size_t limit) {
    // The size check comes before parsing, so an oversized document never reaches the JSON parser.
    if (std::size_t(document.size()) > limit)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    return parsed.object();
}

} // namespace

QByteArray encodeRequest(const HttpRequest& request) {
    QJsonArray headers;
    for (const auto& [name, value] : request.headers)
        headers.append(QJsonArray{QString::fromStdString(name), QString::fromStdString(value)});
    // The time-out goes as its count, which decodeRequest reads back as milliseconds.
    return QJsonDocument(QJsonObject{{"url", QString::fromStdString(request.url)},
                                     {"headers", headers},
                                     {"timeoutMs", qint64(request.timeout.count())}})
        .toJson(QJsonDocument::Compact);
}

Result<HttpRequest> decodeRequest(const QByteArray& document) {
    const auto object = objectOf(document, maxRequestBytes);
    if (!object)
        return std::unexpected(unreadable("request"));
    const QJsonValue url = object->value("url");
    const QJsonValue headers = object->value("headers");
    const QJsonValue timeout = object->value("timeoutMs");
    // A time-out is whole milliseconds, at least one and at most an hour.
    if (!url.isString() || !headers.isArray() || !timeout.isDouble() ||
        timeout.toDouble() != double(timeout.toInteger()) || timeout.toInteger() < 1 ||
        timeout.toInteger() > 3600 * 1000)
        return std::unexpected(unreadable("request"));
    HttpRequest request{
        url.toString().toStdString(), {}, std::chrono::milliseconds(timeout.toInteger())};
    for (const QJsonValue& header : headers.toArray()) {
        const QJsonArray pair = header.toArray();
        // header.toArray() gives an empty array for a non-array, so the isArray test is what
        // rejects such entries. Each kept entry must be exactly a name and a value, both strings.
        if (!header.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            return std::unexpected(unreadable("request"));
        request.headers.emplace_back(pair[0].toString().toStdString(),
                                     pair[1].toString().toStdString());
    }
    return request;
}

QByteArray encodeOutcome(const Result<HttpResponse>& outcome) {
    QJsonObject object;
    if (outcome) {
        // The body goes as base64 text, so bytes that are not valid text survive JSON; the two
        // bytes "hi", for example, become "aGk=".
        object = {
            {"status", outcome->status},
            {"url", QString::fromStdString(outcome->url)},
            {"body", QString::fromLatin1(QByteArray::fromStdString(outcome->body).toBase64())}};
    } else {
        object = {{"error", nameOf(outcome.error().code)},
                  {"description", QString::fromStdString(outcome.error().description)}};
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Result<HttpResponse> decodeOutcome(const QByteArray& document) {
    const auto object = objectOf(document, maxOutcomeBytes);
    if (!object)
        return std::unexpected(unreadable("answer"));
    // Any object with an error key is read as a failure, whatever other keys it holds. An unknown
    // code name, or a description that is not a string, makes the answer unreadable.
    if (object->contains("error")) {
        const auto code = codeNamed(object->value("error").toString());
        const QJsonValue description = object->value("description");
        if (!code || !description.isString())
            return std::unexpected(unreadable("answer"));
        return std::unexpected(Error{*code, description.toString().toStdString()});
    }
    const QJsonValue status = object->value("status");
    const QJsonValue url = object->value("url");
    const QJsonValue body = object->value("body");
    // The status must be a whole number from 100 to 999: 200 passes, while 99 or 200.5 is
    // unreadable.
    if (!status.isDouble() || status.toDouble() != double(status.toInteger()) ||
        status.toInteger() < 100 || status.toInteger() > 999 || !url.isString() || !body.isString())
        return std::unexpected(unreadable("answer"));
    const auto decoded = QByteArray::fromBase64Encoding(body.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Base64 errors abort decoding rather than being skipped. The decoded body is held to
    // maxBodyBytes even when the document itself fit under maxOutcomeBytes.
    if (!decoded || std::size_t(decoded.decoded.size()) > maxBodyBytes)
        return std::unexpected(unreadable("answer"));
    return HttpResponse{int(status.toInteger()), decoded.decoded.toStdString(),
                        url.toString().toStdString()};
}

} // namespace quillet::HttpHelperExchange
