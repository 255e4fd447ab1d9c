#include "editor/session/core/SessionRandomSource.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace ostrel {

SessionRandomSource::result_type SessionRandomSource::operator()()
{
    if (seeded_)
        return (*seeded_)();
    // getrandom draws from the kernel's generator; it blocks only until that is seeded at boot.
    result_type value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t filled = 0;
    while (filled < sizeof value) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof value - filled, 0);
        if (got > 0)
            filled += size_t(got);
        else if (got < 0 && errno != EINTR)
            throw std::runtime_error("the system's secure random source is unavailable");
    }
    return value;
}

} // namespace ostrel
