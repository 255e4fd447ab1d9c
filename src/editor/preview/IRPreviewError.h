#pragma once

#include <exception>
#include <string>
#include <utility>

namespace ostrel {

// Why a preview sample or an impulse response could not be read or converted; what() is the
// description that the preview's log line carries.
class IRPreviewError : public std::exception {
public:
    explicit IRPreviewError(std::string description) : description_(std::move(description)) {}
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

} // namespace ostrel
