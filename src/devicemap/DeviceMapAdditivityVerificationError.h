#pragma once

#include <exception>
#include <string>

namespace ostrel {

// Why a device-map document is not canonical JSON, or not its ancestor plus exactly one layer.
class DeviceMapAdditivityVerificationError : public std::exception {
public:
    explicit DeviceMapAdditivityVerificationError(std::string message) : message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;

    friend bool operator==(const DeviceMapAdditivityVerificationError& a, const DeviceMapAdditivityVerificationError& b)
    {
        return a.message == b.message;
    }
};

} // namespace ostrel
