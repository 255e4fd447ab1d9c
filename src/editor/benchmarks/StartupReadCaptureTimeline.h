#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

// A recorded startup read (the capture evidence) as a table: for every data request the editor
// sent, the raw packets the VOR 91 answered with, when each arrived after the request, and the
// complete reply. A capture folder holds "traffic.jsonl" (every send and received packet) and
// "frames.jsonl" (every complete received message), both JSON Lines; only the rows of one capture
// step (its "context") are read. Developer tooling: nothing in the shipped program loads one.
struct StartupReadCaptureTimeline {
    struct RequestKey {
        uint8_t messageID = 0;           // the message the data request asks for
        std::vector<uint8_t> parameters; // the request's parameter bytes as decoded
        friend bool operator==(const RequestKey&, const RequestKey&) = default;
        friend auto operator<=>(const RequestKey&, const RequestKey&) = default;
    };
    struct Packet {
        double delayAfterRequest = 0; // seconds, never negative
        std::vector<uint8_t> bytes;
        friend bool operator==(const Packet&, const Packet&) = default;
    };
    struct Transaction {
        std::vector<Packet> packets;          // in capture order
        std::vector<uint8_t> completeMessage; // equals the packets' bytes one after another
        friend bool operator==(const Transaction&, const Transaction&) = default;
    };

    // Every way a capture can fail to load; what() is the whole user-readable text.
    class TimelineError : public std::runtime_error {
    public:
        enum class Kind { missingEvidence, malformedEvidence, incompleteEvidence };
        static TimelineError missingEvidence(const std::string& path);
        static TimelineError malformedEvidence(const std::string& detail);
        static TimelineError incompleteEvidence(const std::string& detail);
        Kind kind() const { return kind_; }

    private:
        TimelineError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
        Kind kind_;
    };

    static constexpr const char* primaryCapturePath = "Captures/2026-09-04_00-11-40-768/traffic.jsonl";
    static constexpr const char* primaryContext = "Phase B algorithm 1/15, P0/0";
    static constexpr const char* supplementaryCapturePath =
        "Captures/2026-09-06_17-14-14-653/runs/2026-09-06_17-14-17-038/traffic.jsonl";
    static constexpr const char* supplementaryContext = "F1 P0-0 Deep Blue";
    // Current Edit Buffer, Soft Row display, Soft Row assignment, custom control name, parameter
    // specification and parameter display: what a startup read and its metadata pass ask for.
    static const std::vector<uint8_t> requiredMessageIDs;

    std::string sourcePath; // the traffic files read, joined by " + "
    std::map<RequestKey, Transaction> transactions;

    // Loads the capture at `path` (absolute, or relative to the working directory), or the default
    // capture. When it holds no custom control name answers, those of the supplementary capture
    // are added. Throws TimelineError, or the file system's error when a file cannot be read.
    static StartupReadCaptureTimeline load(const std::optional<std::string>& path = std::nullopt);

    static std::filesystem::path resolveCapturePath(const std::string& path);
    // Two-digit hexadecimal tokens separated by white space; nothing when a token is not one.
    static std::optional<std::vector<uint8_t>> bytesFromHex(const std::optional<std::string>& text);
    // Bytes as "F0 06 11": two upper-case digits each, single spaces between.
    static std::string hexText(const std::vector<uint8_t>& bytes);
};

} // namespace ostrel
