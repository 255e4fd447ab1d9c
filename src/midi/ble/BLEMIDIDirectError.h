#pragma once

#include <exception>
#include <string>

namespace ostrel {

// Why a send on the direct Bluetooth LE route failed; what() is the text the user sees.
class BLEMIDIDirectError : public std::exception {
public:
    enum class Kind {
        writeFailed,      // the adapter refused a write with response
        unavailable,      // the direct route is not ready, or the characteristic takes no writes
        disconnected,     // the route went away while the send waited
        connectionFailed, // the connection failed; the text is Bluetooth's own
    };

    static BLEMIDIDirectError writeFailed(const std::string& description)
    {
        return {Kind::writeFailed, "MD-BT01 MIDI write failed: " + description};
    }
    static BLEMIDIDirectError unavailable()
    {
        return {Kind::unavailable, "The direct MD-BT01 MIDI connection is not ready."};
    }
    static BLEMIDIDirectError disconnected()
    {
        return {Kind::disconnected, "MD-BT01 disconnected while sending MIDI."};
    }
    static BLEMIDIDirectError connectionFailed(const std::string& description)
    {
        return {Kind::connectionFailed, description};
    }

    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return text_.c_str(); }
    friend bool operator==(const BLEMIDIDirectError& a, const BLEMIDIDirectError& b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    BLEMIDIDirectError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

} // namespace ostrel
