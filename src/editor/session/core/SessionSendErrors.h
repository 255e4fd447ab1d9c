#pragma once

#include <exception>
#include <string>

namespace ostrel {

// Why verbose-mode preparation before a read or metadata pass failed.
class VerboseSuppressionError : public std::exception {
public:
    enum class Kind { destinationChanged, sendTimedOut };
    explicit VerboseSuppressionError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    friend bool operator==(const VerboseSuppressionError& a, const VerboseSuppressionError& b)
    {
        return a.kind_ == b.kind_;
    }

private:
    Kind kind_;
};

// The MIDI output did not confirm a Parameter Display request within `wait` seconds.
class ParameterDisplaySendConfirmationError : public std::exception {
public:
    explicit ParameterDisplaySendConfirmationError(double wait);
    double wait() const { return wait_; }
    const char* what() const noexcept override { return text_.c_str(); }
    friend bool operator==(const ParameterDisplaySendConfirmationError& a, const ParameterDisplaySendConfirmationError& b)
    {
        return a.wait_ == b.wait_;
    }

private:
    double wait_;
    std::string text_;
};

// The MIDI output did not confirm Bank Select + Program Change within `wait` seconds.
class ProgramSelectionSendConfirmationError : public std::exception {
public:
    explicit ProgramSelectionSendConfirmationError(double wait);
    double wait() const { return wait_; }
    const char* what() const noexcept override { return text_.c_str(); }
    friend bool operator==(const ProgramSelectionSendConfirmationError& a, const ProgramSelectionSendConfirmationError& b)
    {
        return a.wait_ == b.wait_;
    }

private:
    double wait_;
    std::string text_;
};

} // namespace ostrel
