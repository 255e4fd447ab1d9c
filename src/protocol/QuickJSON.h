#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include <simdjson.h>

namespace ostrel::jsonfields {

// A first, quick reading of a document: the text parsed by simdjson, which builds no tree of
// values of its own, and read by the same strict readers as nlohmann's values. Every reader here
// gives what its nlohmann twin gives for the same text, or throws QuickReadMiss where that one
// would throw or where the two libraries could read the text differently (a number beyond 64
// bits, a member named twice is taken at its last place as nlohmann does); the caller then reads
// the text again the usual way, which keeps the result and says what is wrong.
struct QuickReadMiss {};

class QuickValue {
public:
    explicit QuickValue(simdjson::dom::element element) : element_(element) {}
    simdjson::dom::element element() const { return element_; }

private:
    simdjson::dom::element element_;
};

QuickValue member(const QuickValue& object, const char* key);
std::optional<QuickValue> present(const QuickValue& object, const char* key);
int64_t integer(const QuickValue& value, int64_t minimum, int64_t maximum);
uint8_t byte(const QuickValue& value);
uint16_t word(const QuickValue& value);
int machineInteger(const QuickValue& value);
bool boolean(const QuickValue& value);
std::string text(const QuickValue& value);
simdjson::dom::array array(const QuickValue& value);
std::vector<uint8_t> byteArray(const QuickValue& value);
std::vector<uint16_t> wordArray(const QuickValue& value);
[[noreturn]] void refuse(const QuickValue& value, const std::string& why);

// A record read by its quick reader (readQuickly, declared beside its from_json).
template <typename T> T record(const QuickValue& value)
{
    T result;
    readQuickly(value, result);
    return result;
}

template <typename T> std::vector<T> recordArray(const QuickValue& value)
{
    const auto elements = array(value);
    std::vector<T> result;
    result.reserve(elements.size());
    for (const auto element : elements)
        result.push_back(record<T>(QuickValue(element)));
    return result;
}

// Parses `bytes` and reads the whole document with `read` (a callable taking a QuickValue);
// nothing when the text is not JSON that both libraries read alike, nests deeper than a document
// of ours does, or the reader misses. One parser per thread, kept for its buffers.
template <class Read> auto quickly(std::span<const uint8_t> bytes, Read&& read) -> std::optional<decltype(read(std::declval<QuickValue>()))>
{
    // Our documents nest a handful of levels; a deeper text is left to the usual reading, which
    // refuses what nests too deep.
    constexpr size_t depth = 64;
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        // A parser that cannot allocate now tries again at its first text.
        [[maybe_unused]] const auto allocated = made.allocate(size_t(64) << 10, depth);
        return made;
    }();
    simdjson::dom::element root;
    if (parser.parse(bytes.data(), bytes.size()).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    try {
        return read(QuickValue(root));
    } catch (const QuickReadMiss&) {
        return std::nullopt;
    }
}

} // namespace ostrel::jsonfields
