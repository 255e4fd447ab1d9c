#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <random>

namespace ostrel {

// Where the session's random draws come from: the system's secure generator, or a seeded generator
// that a test hands in so that its run repeats itself. A uniform random bit generator, so the
// standard distributions draw from it without bias.
class SessionRandomSource {
public:
    using result_type = std::uint64_t;

    // The system's secure generator.
    SessionRandomSource() = default;
    // A seeded generator (tests); empty: the system's secure generator.
    explicit SessionRandomSource(std::shared_ptr<std::mt19937_64> seeded) : seeded_(std::move(seeded)) {}

    static constexpr result_type min() { return std::numeric_limits<result_type>::min(); }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()();

    bool isSeeded() const { return seeded_ != nullptr; }

private:
    std::shared_ptr<std::mt19937_64> seeded_;
};

} // namespace ostrel
