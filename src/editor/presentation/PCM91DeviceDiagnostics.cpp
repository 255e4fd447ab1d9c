/*
 * Gathers the session's and transport's counters, last messages and event log into plain values
 * for the diagnostics page. `of` fills the rows in display order and uses the formatting helpers
 * for bytes, product and log lines. Rows for messages appear only when there is a message, so the
 * number of rows varies between refreshes.
 */
#include "editor/presentation/PCM91DeviceDiagnostics.h"

#include "editor/session/EditorSessionView.h"
#include "midi/AnyPCM91Transport.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

std::vector<PCM91DiagnosticLogRow> PCM91DeviceDiagnostics::diagnosticRows(const std::vector<std::string>& lines,
                                                                          int limit)
{
    // The limit is raised to 0 before the cast, since a negative int would become a huge size_t
    // and let every line through. Three lines with a limit of 30 give three rows, a limit of -1
    // none.
    const auto count = std::min(lines.size(), size_t(std::max(limit, 0)));
    std::vector<PCM91DiagnosticLogRow> rows;
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i)
        rows.push_back({int(i), lines[i]});
    return rows;
}

std::string PCM91DeviceDiagnostics::hexLine(std::span<const uint8_t> bytes)
{
    std::string line;
    for (const auto byte : bytes) {
        // Each byte adds two digits, so a non-empty line means that a byte came before and a space
        // is due.
        if (!line.empty())
            line += ' ';
        line += fmt::format("{:02X}", byte);
    }
    return line;
}

std::string PCM91DeviceDiagnostics::logText(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Tests the index rather than the text, so an empty first line still gets its line break.
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

std::string PCM91DeviceDiagnostics::productText(PCMProductID product)
{
    // The cast gives the formatter a plain number, padded to two digits: 8 becomes "0x08".
    return fmt::format("0x{:02X}", unsigned(product));
}

PCM91DeviceDiagnostics PCM91DeviceDiagnostics::of(EditorSessionView& session, bool showsReadStatus)
{
    auto& transport = session.transport();
    PCM91DeviceDiagnostics d;
    // Left unset when not wanted, which differs from a status that is present but empty.
    if (showsReadStatus)
        d.readStatus = session.readStatus();
    d.history = transport.connectionStatusHistory();
    if (!d.history.empty())
        d.historyTitle = fmt::format("Connection history ({})", d.history.size());

    const auto bytes = [](int64_t n) { return fmt::format("{} bytes", n); };
    auto& rows = d.rows;
    // The counter rows are added even at zero, as a zero is itself a finding: no raw input means
    // that nothing has arrived.
    rows.push_back({"Raw MIDI input", bytes(transport.totalRawBytesReceived())});
    rows.push_back({"MIDI packets", std::to_string(transport.totalPacketsReceived())});
    rows.push_back({"Complete SysEx", std::to_string(transport.totalSysExMessagesReceived())});
    rows.push_back({"Partial SysEx", bytes(transport.bufferedSysExByteCount())});
    rows.push_back({"Last received", bytes(transport.lastReceivedByteCount())});
    if (const auto channel = transport.lastReceivedChannelMessage(); !channel.empty())
        rows.push_back({"Received channel MIDI", hexLine(channel)});
    rows.push_back({"Last sent", bytes(transport.lastSentByteCount())});
    rows.push_back({"Last dump product ID", productText(session.sourceProduct())});
    // The header rows show the start of a message; their buttons copy all of it.
    if (const auto received = transport.lastReceivedSysEx(); !received.empty())
        rows.push_back({"Received SysEx header",
                        hexLine(std::span(received).first(std::min<size_t>(received.size(), 16))),
                        "Copy complete SysEx as hex", hexLine(received)});
    // `first` must not ask for more bytes than the span has, hence the minimum. A 50-byte message
    // shows 20 bytes and copies all 50; a 12-byte one shows all 12.
    if (const auto sent = transport.lastSentSysEx(); !sent.empty())
        rows.push_back({"Sent SysEx header", hexLine(std::span(sent).first(std::min<size_t>(sent.size(), 20))),
                        "Copy last sent SysEx as hex", hexLine(sent)});
    if (const auto channels = transport.lastSentChannelMessages(); !channels.empty())
        rows.push_back({"Sent channel MIDI", hexLine(channels)});

    const auto& log = session.eventLogBuffer();
    // Depends on the whole log, while the rows below stop at `logRowLimit`.
    d.canCopyLog = !log.empty();
    // The limit keeps the lines at the front of the log, and their ids are their positions there,
    // so a line's id shifts when another is put before it.
    d.logRows = diagnosticRows(log, logRowLimit);
    return d;
}

} // namespace ostrel
