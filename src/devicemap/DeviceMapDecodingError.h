#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Why a device-map file could not be read as its records: the reason and where in the JSON it
// was met. The path grows outward as the error leaves nested values, so the message names the
// exact value ("$.algorithms[3].parameters[0].maximum").
class DeviceMapDecodingError : public std::exception {
public:
    explicit DeviceMapDecodingError(std::string reason);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& reason() const { return reason_; }
    std::string path() const;

    void prependKey(std::string_view key);
    void prependIndex(size_t index);

private:
    void rebuildMessage();

    std::string reason_;
    std::vector<std::string> reversedPath_;
    std::string message_;
};

} // namespace ostrel
