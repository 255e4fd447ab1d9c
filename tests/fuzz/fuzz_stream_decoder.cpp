// Any byte stream, cut into fragments anywhere, yields the same well-formed messages as in one piece.
#include "protocol/SysExStreamDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the fragment size, the second a small limit now and then.
    const size_t fragment = size_t(data[0] % 16) + 1;
    const std::ptrdiff_t limit = data[1] < 0x40 ? std::ptrdiff_t(data[1]) : 1'000'000;
    const std::span<const uint8_t> stream(data + 2, size - 2);

    ostrel::SysExStreamDecoder whole(limit);
    const auto expected = whole.append(stream);

    ostrel::SysExStreamDecoder pieces(limit);
    std::vector<std::vector<uint8_t>> got;
    for (size_t at = 0; at < stream.size(); at += fragment) {
        for (auto& message : pieces.append(stream.subspan(at, std::min(fragment, stream.size() - at))))
            got.push_back(std::move(message));
    }
    if (got != expected || pieces.bufferedByteCount() != whole.bufferedByteCount())
        std::abort();
    for (const auto& message : got) {
        if (message.size() < 2 || message.front() != 0xF0 || message.back() != 0xF7 ||
            std::ptrdiff_t(message.size()) > std::max<std::ptrdiff_t>(limit, 1) + 1)
            std::abort();
        if (std::any_of(message.begin() + 1, message.end() - 1, [](uint8_t b) { return b >= 0x80; }))
            std::abort();
    }
    if (whole.bufferedByteCount() > std::max<std::ptrdiff_t>(limit, 1))
        std::abort();
    return 0;
}
