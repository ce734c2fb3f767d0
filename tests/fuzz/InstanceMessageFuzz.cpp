// Fuzz target: the lines exchanged with the running instance. Any line either decodes or is
// refused as a value; whatever decodes encodes back to a line that decodes the same.
#include "core/cli/InstanceMessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

std::string_view withoutNewline(const std::string& line) {
    if (!line.ends_with('\n'))
        fault("an encoded line does not end in a newline");
    return std::string_view(line).substr(0, line.size() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    if (const auto arguments = InstanceMessage::decodeRequest(line)) {
        const auto encoded = InstanceMessage::encodeRequest(*arguments);
        // The encoded line is never longer than the one decoded, plus its newline.
        if (!encoded) {
            if (line.size() < InstanceMessage::maxRequestBytes)
                fault("a decoded request cannot be encoded again");
        } else if (InstanceMessage::decodeRequest(withoutNewline(*encoded)) != arguments) {
            fault("a request changed through encoding and decoding");
        }
    }
    if (const auto reply = InstanceMessage::decodeReply(line)) {
        const std::string encoded = InstanceMessage::encodeReply(*reply);
        if (InstanceMessage::decodeReply(withoutNewline(encoded)) != reply)
            fault("a reply changed through encoding and decoding");
    }
    return 0;
}
