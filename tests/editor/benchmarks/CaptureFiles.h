/*
 * Builds small startup read captures by hand and writes them as the two JSON Lines files of a
 * capture. Messages are made as raw bytes, exchange() turns a request and its answer into rows in
 * memory, and write() puts the rows on disk. Rows keep the order of the calls and are not sorted
 * by time.
 */
#pragma once

#include "devicemap/ScratchFolder.h"
#include "editor/benchmarks/StartupReadCaptureTimeline.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::benchmarks {

using Bytes = std::vector<uint8_t>;

inline std::string hexText(const Bytes& bytes)
{
    return StartupReadCaptureTimeline::hexText(bytes);
}

// A VOR 91 message of the given ID around a payload.
inline Bytes deviceMessage(uint8_t messageID, Bytes payload = {0x01, 0x02})
{
    // Five bytes before the payload and the closing F7 make six around it. ID 2 with the default
    // payload gives F0 06 11 00 02 01 02 F7.
    Bytes message{0xF0, 0x06, 0x11, 0x00, messageID};
    message.reserve(payload.size() + 6);
    for (const auto byte : payload)
        message.push_back(byte);
    message.push_back(0xF7);
    return message;
}

inline Bytes request(uint8_t messageID, std::vector<int> parameters = {})
{
    return PCM91SysEx::dataRequest(0, PCMProductID::pcm91, messageID, parameters);
}

// A capture written by hand: queries of a request and the packets of its answer, each packet at
// its own time. The complete frame of a query is its packets' bytes unless given.
struct CaptureFiles {
    testsupport::ScratchFolder root;
    std::vector<nlohmann::json> traffic;
    std::vector<nlohmann::json> frames;
    // Number of the latest query. It is raised before use, so the first query is 1.
    int64_t query = 0;
    // Copied into rows as they are made. Changing it between exchanges puts only the later ones
    // under another context.
    std::string context = StartupReadCaptureTimeline::primaryContext;

    struct Packet {
        double at = 0;
        Bytes bytes;
    };

    // Adds one send row, a row per packet and one complete frame, tied together by the query
    // number it returns. Packet sequence numbers start at 1 again for every query.
    int64_t exchange(const Bytes& sent, const std::vector<Packet>& packets, double sentAt = 10.0)
    {
        ++query;
        traffic.push_back({{"context", context}, {"direction", "send"}, {"elapsedSeconds", sentAt},
                           {"hex", hexText(sent)}, {"kind", "send"}, {"queryID", query}});
        Bytes whole;
        int64_t sequence = 0;
        for (const auto& packet : packets) {
            traffic.push_back({{"context", context}, {"direction", "receive"}, {"elapsedSeconds", packet.at},
                               {"hex", hexText(packet.bytes)}, {"kind", "packet"}, {"queryID", query},
                               {"sequence", ++sequence}});
            whole.insert(whole.end(), packet.bytes.begin(), packet.bytes.end());
        }
        // The frame joins the packets' bytes in the order given and carries the time of the
        // request, not of the last packet. Without packets the row is still written, with no
        // bytes.
        frames.push_back({{"context", context}, {"direction", "receive"}, {"elapsedSeconds", sentAt},
                          {"hex", hexText(whole)}, {"kind", "message"}, {"queryID", query}});
        return query;
    }

    // One answered request for every kind of message a startup read asks for, except `leaveOut`.
    void answerEveryKind(std::vector<uint8_t> leaveOut = {})
    {
        for (const auto id : StartupReadCaptureTimeline::requiredMessageIDs) {
            // Leaving a kind out gives a capture that lacks it, for tests of incomplete reads.
            if (std::find(leaveOut.begin(), leaveOut.end(), id) != leaveOut.end())
                continue;
            const auto asked = id == 0x02 ? request(id, {127, 127}) : request(id, {1, 0});
            exchange(asked, {{10.05, deviceMessage(id)}});
        }
    }

    // Writing again to the same folder replaces both files with the rows held now. Only the
    // traffic path is returned; the frames file lies beside it. Both streams close as the function
    // ends, so the caller can read the files at once.
    std::filesystem::path write(const std::string& folder = "capture") const
    {
        const auto directory = root / folder;
        std::filesystem::create_directories(directory);
        std::ofstream t(directory / "traffic.jsonl");
        for (const auto& row : traffic)
            t << row.dump() << '\n';
        std::ofstream f(directory / "frames.jsonl");
        for (const auto& row : frames)
            f << row.dump() << '\n';
        return directory / "traffic.jsonl";
    }
};

} // namespace ostrel::benchmarks
