#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

// Why an install did not happen or stopped. what() is the text shown to the user as it stands.
class InstallError : public std::exception {
public:
    enum class Kind {
        missingPayload, // the payload lacks a bundle (or a file inside one) that was asked for
        failed,         // anything else; the message says what
        appRunning,     // the application runs and the install from the window includes it
        unavailable,    // a build this system cannot run (Audio Unit, AAX)
    };

    static InstallError missingPayload(std::string_view name);
    static InstallError failed(std::string message);
    static InstallError appRunning();
    static InstallError unavailable(std::string_view bundleName);

    // Folders and items that this user may not change. Nothing is changed before these are found.
    static InstallError cannotWriteInto(std::string_view bundleName, const std::filesystem::path& folder);
    static InstallError cannotReplace(const std::filesystem::path& item);
    static InstallError cannotRemoveOlderCopy(const std::filesystem::path& item);

    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    InstallError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

} // namespace ostrel
