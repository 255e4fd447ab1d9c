#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace ostrel {

// The transport's own failures, each with the text the user sees.
class MIDITransportError : public std::exception {
public:
    enum class Kind {
        osStatus,
        destinationUnavailable,
        sourceNotFound,
        destinationNotSelected,
        destinationNotFound,
        emptyMessage,
        invalidChannelMessage,
    };

    // A call into the system's MIDI (the ALSA sequencer) failed: `operation` names the step,
    // `status` is ALSA's error number and `statusDescription` ALSA's text for it.
    static MIDITransportError osStatus(std::string operation, int32_t status, std::string statusDescription = {});
    // `searchUnavailable`: why automatic reconnection cannot look for the adapter on this computer.
    static MIDITransportError destinationUnavailable(bool automaticReconnectEnabled,
                                                     const std::optional<std::string>& searchUnavailable = {});
    static MIDITransportError sourceNotFound() { return MIDITransportError(Kind::sourceNotFound); }
    static MIDITransportError destinationNotSelected() { return MIDITransportError(Kind::destinationNotSelected); }
    static MIDITransportError destinationNotFound() { return MIDITransportError(Kind::destinationNotFound); }
    static MIDITransportError emptyMessage() { return MIDITransportError(Kind::emptyMessage); }
    static MIDITransportError invalidChannelMessage() { return MIDITransportError(Kind::invalidChannelMessage); }

    Kind kind() const { return kind_; }
    const std::string& operation() const { return operation_; }
    int32_t status() const { return status_; }
    const std::string& statusDescription() const { return statusDescription_; }
    bool automaticReconnectEnabled() const { return automaticReconnectEnabled_; }

    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const MIDITransportError& a, const MIDITransportError& b)
    {
        return a.kind_ == b.kind_ && a.operation_ == b.operation_ && a.status_ == b.status_ &&
               a.statusDescription_ == b.statusDescription_ &&
               a.automaticReconnectEnabled_ == b.automaticReconnectEnabled_;
    }

private:
    explicit MIDITransportError(Kind kind);

    Kind kind_;
    std::string operation_;
    int32_t status_ = 0;
    std::string statusDescription_;
    bool automaticReconnectEnabled_ = false;
    std::string description_;
};

} // namespace ostrel
