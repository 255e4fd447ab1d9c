#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ostrel {

// How a send ended: success, or the error it failed with. The error may be the transport's own
// (MIDITransportError) or one from the route beneath it (a Bluetooth LE write); callers show its
// text and may look for a particular type.
class MIDISendResult {
public:
    MIDISendResult() = default; // success

    template <class Error>
    static MIDISendResult failure(Error error)
    {
        MIDISendResult result;
        result.error_ = std::make_shared<const Error>(std::move(error));
        return result;
    }

    bool succeeded() const { return error_ == nullptr; }
    bool failed() const { return error_ != nullptr; }
    const std::exception* error() const { return error_.get(); }
    std::string errorDescription() const { return error_ ? error_->what() : std::string(); }

    template <class Error>
    const Error* errorAs() const
    {
        return dynamic_cast<const Error*>(error_.get());
    }

private:
    std::shared_ptr<const std::exception> error_;
};

// Called exactly once per send with its outcome, on the main thread.
using MIDISendCompletion = std::function<void(const MIDISendResult&)>;

} // namespace ostrel
