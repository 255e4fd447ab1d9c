#pragma once

#include <memory>
#include <utility>

namespace ostrel {

// Wraps a callback so that it holds its owner weakly and does nothing once the owner is gone.
// The callback receives the owner first: bindWeak(self, [](Session& s, int x) { ... }).
template <class Owner, class F>
auto bindWeak(const std::shared_ptr<Owner>& owner, F&& f)
{
    return [weak = std::weak_ptr<Owner>(owner), f = std::forward<F>(f)](auto&&... args) mutable {
        if (auto strong = weak.lock())
            f(*strong, std::forward<decltype(args)>(args)...);
    };
}

} // namespace ostrel
