#pragma once

#include "editor/benchmarks/StartupReadBenchmarkTransport.h"
#include "editor/benchmarks/StartupReadCaptureTimeline.h"
#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/EditorSessionEnvironment.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

class EditorSession;

// A real editor session's startup read run against recorded VOR 91 traffic instead of a device:
// every data request the session sends is answered with the packets the device sent for the same
// request in the capture, paced by their captured timing, one answer after another. Developer
// tooling for the benchmarks; main thread only.
class StartupReadTrafficReplay : public std::enable_shared_from_this<StartupReadTrafficReplay> {
public:
    struct Summary {
        std::map<uint8_t, int> requestsByMessageID;
        std::map<uint8_t, int> responsesByMessageID; // by the requested ID: the edit buffer counts as 0x02
        int deliveredFragments = 0;
        std::vector<uint8_t> unhandledRequestIDs; // ascending
        std::optional<std::string> failure;
        double metadataProgress = 0;
        int expectedParameterDisplayCount = 0;
        // Parameters of the edited algorithm's catalogue: the ranges a complete read has asked for
        // (the VOR 91's algorithm 1 has 86 of Type 1 and 32 of Type 2).
        int expectedParameterSpecificationCount = 0;
        std::vector<uint8_t> sentMessageIDs;
        std::optional<std::string> effectName;
        std::optional<std::string> readStatus;
        std::optional<std::string> errorText;
        std::vector<std::string> recentLog; // the twelve newest lines, newest first
        std::string captureSourcePath;

        // The edit buffer, the Soft Row catalogue, every Soft Row slot, the range of every
        // parameter of the algorithm and a display text for every active parameter have arrived,
        // and discovery has ended.
        bool isStartupReadComplete() const;
    };

    // A run of consecutive packets of one answer, delivered in one step.
    struct CapturedBatch {
        double delayAfterRequest = 0;
        int64_t rawByteCount = 0;
        int64_t packetCount = 0;
        int64_t bufferedByteCount = 0;
        bool completesMessage = false;
    };
    using Packets = std::vector<StartupReadCaptureTimeline::Packet>;
    // How an answer reaches the session: in slices of at least 0.1 s of captured time, or each
    // packet on its own, as a MIDI interface hands the cable's packets to a user's session.
    enum class Delivery { tenthSecondSlices, eachPacket };
    // Cuts an answer into the batches `delivery` asks for, each delivered when its last packet was
    // captured.
    static std::vector<CapturedBatch> capturedBatches(const Packets& packets,
                                                      Delivery delivery = Delivery::tenthSecondSlices);

    // Loads the capture (StartupReadCaptureTimeline::load) and builds the session on a benchmark
    // transport; a capture that does not load ends the creation with its error.
    static std::shared_ptr<StartupReadTrafficReplay> create(EditorSessionEnvironment environment,
                                                            const std::optional<std::string>& capturePath,
                                                            Delivery delivery = Delivery::tenthSecondSlices);
    ~StartupReadTrafficReplay();

    // Lets the session watch its route and start its startup read; later calls do nothing.
    void start();
    Summary summary() const;
    const std::shared_ptr<EditorSession>& session() const { return session_; }
    StartupReadBenchmarkTransport& transport() { return *transport_; }

private:
    StartupReadTrafficReplay(MainQueue& queue, StartupReadCaptureTimeline timeline, Delivery delivery);
    void handleSentMessage(const std::vector<uint8_t>& bytes);
    void scheduleResponse(std::shared_ptr<const Packets> packets, std::shared_ptr<const std::vector<uint8_t>> message,
                          uint8_t messageID);
    void deliver(const CapturedBatch& batch, const std::vector<uint8_t>& completeMessage, uint8_t messageID);

    MainQueue& queue_;
    std::shared_ptr<StartupReadBenchmarkTransport> transport_;
    std::shared_ptr<EditorSession> session_;
    StartupReadCaptureTimeline timeline_;
    Delivery delivery_;
    std::map<uint8_t, int> requestsByMessageID_;
    std::map<uint8_t, int> responsesByMessageID_;
    int deliveredFragments_ = 0;
    std::set<uint8_t> unhandledRequestIDs_;
    std::optional<std::string> failure_;
    std::unordered_set<PCMParameterKey> activeSpecificationKeys_;
    bool started_ = false;
    // When the last scheduled answer ends, in nanoseconds of the main queue's clock: answers never
    // overlap on the one wire.
    uint64_t responseLaneAvailableAt_ = 0;
};

} // namespace ostrel
