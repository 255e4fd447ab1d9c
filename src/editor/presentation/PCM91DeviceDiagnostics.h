#pragma once

#include "midi/MIDIConnectionStatusJournal.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// One line of the event log as the Device page lists it; 0 is the newest.
struct PCM91DiagnosticLogRow {
    int id = 0;
    std::string text;
    friend bool operator==(const PCM91DiagnosticLogRow&, const PCM91DiagnosticLogRow&) = default;
};

// The Device page's Diagnostics section as values: what a support mail needs to say why the
// VOR 91 does not answer. Built afresh from the session and its transport on every refresh.
struct PCM91DeviceDiagnostics {
    static constexpr int logRowLimit = 30;

    struct Row {
        std::string label;
        std::string value;
        // The whole message a copy button next to the row puts on the clipboard.
        std::optional<std::string> copyTitle;
        std::string copyText;
        friend bool operator==(const Row&, const Row&) = default;
    };

    std::optional<std::string> readStatus;
    std::string historyTitle; // empty: no history
    std::vector<MIDIConnectionStatusEntry> history;
    std::vector<Row> rows; // counters, last messages, product, in the page's order
    bool canCopyLog = false;
    std::vector<PCM91DiagnosticLogRow> logRows;

    static PCM91DeviceDiagnostics of(EditorSessionView& session, bool showsReadStatus);

    friend bool operator==(const PCM91DeviceDiagnostics&, const PCM91DeviceDiagnostics&) = default;

    static constexpr const char* note = "VOR 91 must have SysEx receipt enabled and its Device ID must match. "
                                        "Product ID 0x08 is used for maximum PCM90/91 compatibility.";

    // The first max(limit, 0) lines, numbered from 0.
    static std::vector<PCM91DiagnosticLogRow> diagnosticRows(const std::vector<std::string>& lines, int limit);
    // "F0 06 11": two upper-case hex digits per byte, one space between them.
    static std::string hexLine(std::span<const uint8_t> bytes);
    // The whole log, newest line first, for the clipboard.
    static std::string logText(const std::vector<std::string>& lines);
    // "0x11" for a VOR 91, "0x08" for a PCM 90.
    static std::string productText(PCMProductID product);
};

} // namespace ostrel
