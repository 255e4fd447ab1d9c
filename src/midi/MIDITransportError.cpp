/*
 * Builds the transport's errors and composes their text when the error is made, so what() can
 * return a pointer into the object. The constructor fills in the fixed sentences; the two
 * factories with parameters replace the empty text with one made from their arguments.
 */
#include "midi/MIDITransportError.h"

#include <fmt/format.h>

namespace ostrel {

namespace {
std::string describe(MIDITransportError::Kind kind)
{
    using Kind = MIDITransportError::Kind;
    switch (kind) {
    case Kind::sourceNotFound: return "The selected MIDI input endpoint is no longer available.";
    case Kind::destinationNotSelected: return "Select a MIDI output endpoint first.";
    case Kind::destinationNotFound: return "The selected MIDI output endpoint is no longer available.";
    case Kind::emptyMessage: return "Cannot send an empty MIDI message.";
    case Kind::invalidChannelMessage: return "The MIDI channel message contains an invalid channel or data byte.";
    // These two have no fixed sentence and get their text from their factories.
    case Kind::osStatus:
    case Kind::destinationUnavailable: break;
    }
    return {};
}
} // namespace

MIDITransportError::MIDITransportError(Kind kind) : kind_(kind), description_(describe(kind)) {}

MIDITransportError MIDITransportError::osStatus(std::string operation, int32_t status, std::string statusDescription)
{
    MIDITransportError error(Kind::osStatus);
    // Composed before the strings are moved into the fields below, which would leave them
    // unspecified. Operation "MIDI input creation", status -13 and "Permission denied" give "MIDI
    // input creation failed with ALSA error -13 (Permission denied)."
    error.description_ = statusDescription.empty()
                             ? fmt::format("{} failed with ALSA error {}.", operation, status)
                             : fmt::format("{} failed with ALSA error {} ({}).", operation, status, statusDescription);
    error.operation_ = std::move(operation);
    error.status_ = status;
    error.statusDescription_ = std::move(statusDescription);
    return error;
}

MIDITransportError MIDITransportError::destinationUnavailable(bool automaticReconnectEnabled,
                                                              const std::optional<std::string>& searchUnavailable)
{
    MIDITransportError error(Kind::destinationUnavailable);
    error.automaticReconnectEnabled_ = automaticReconnectEnabled;
    // Reconnection being off takes precedence: a reason in searchUnavailable is then left out of
    // the text. That reason has no field of its own.
    if (!automaticReconnectEnabled)
        error.description_ = "No MIDI output endpoint is currently connected, and automatic BLE MIDI reconnection is off.";
    else if (searchUnavailable)
        error.description_ =
            "MD-BT01 MIDI output is not connected, and automatic reconnection cannot search for the adapter. " +
            *searchUnavailable;
    else
        error.description_ = "MD-BT01 MIDI output is not connected; automatic reconnection is searching for the adapter.";
    return error;
}

} // namespace ostrel
