#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::testsupport {

// Sets one variable of this process's environment for as long as the object lives, then puts back
// what was there before (or its absence), so that the tests after it see the environment they
// started with.
class ScopedEnvironmentVariable {
public:
    // Without a value the variable is unset.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        if (const char* before = std::getenv(name_.c_str()))
            before_ = before;
        apply(value);
    }
    ~ScopedEnvironmentVariable() { apply(before_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void apply(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> before_;
};

} // namespace ostrel::testsupport
