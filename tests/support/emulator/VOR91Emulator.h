#pragma once

#include "emulator/FakeMidiSystem.h"
#include "midi/FakePCM91Transport.h"
#include "platform/MainQueue.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace ostrel {

// A VOR 91 for tests: a peer behind the transport that keeps its own device state and answers
// the system's requests with real protocol bytes, on the main queue's virtual clock. Faults can be
// set for the next replies: delays, losses, bad checksums, cut-off messages and disconnects.
class VOR91Emulator {
public:
    explicit VOR91Emulator(MainQueue& queue, uint8_t deviceID = 0);
    ~VOR91Emulator();
    VOR91Emulator(const VOR91Emulator&) = delete;
    VOR91Emulator& operator=(const VOR91Emulator&) = delete;

    // The device behind a simulated transport, connected; created on first use.
    std::shared_ptr<FakePCM91Transport> transport();
    // The device on a pair of ports of a system's MIDI: it hears the destination and answers on
    // the source, until either side goes.
    void attach(FakeMidiSystem& system, uint32_t sourceReference, uint32_t destinationReference);

    // One message from the host (SysEx or a channel message).
    void receive(const std::vector<uint8_t>& message);
    // The user recalls a program on the front panel: it becomes the edit buffer, and the device
    // tells the host by SysEx Program Change (0x15) and/or Bank Select + Program Change on its channel.
    void selectFromFrontPanel(int bank, int program, bool announcesSysEx = true, bool announcesChannel = false);
    // The user turns Custom Control 1-4 (0-3) or ADJUST (4) on the front panel: the edit buffer
    // takes the value and the device tells the host by Custom Control Value (0x23).
    void turnControlOnFrontPanel(int controlID, uint8_t value);
    // The user turns a parameter's knob on the front panel: the edit buffer takes the value and the
    // device tells the host by Parameter Value (0x0B).
    void turnParameterOnFrontPanel(PCMParameterType type, int offset, uint16_t value);

    // A complete, valid effect for the device to hold.
    static PCMEffect makeEffect(const std::string& name, uint8_t algorithmID = 1);

    // Device state
    uint8_t deviceID;
    // A PCM 90 hears and answers only its own format; a VOR 91 answers in its own. A PCM 90 has
    // the factory banks P0-P4 only and numbers its registers R0/R1 as MIDI banks 5 and 6.
    PCMProductID product = PCMProductID::pcm91;
    int channel = 1;
    PCMEffect currentEditBuffer;
    std::map<std::pair<int, int>, PCMEffect> programs; // stored effects by bank and program; R0/R1 are 9/10
    uint8_t majorVersion = 1;
    uint8_t minorVersion = 10;
    std::vector<uint8_t> algorithmIDs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The banks its System Configuration (0x00) reports, in its own numbering; unset: the banks the
    // model has, 50 programs each, the factory ones read-only.
    std::optional<std::vector<PCMSystemConfiguration::Bank>> configurationBanks;

    // A VOR 91 also takes a register write in the PCM 90's addressing (product 08, R0/R1 as banks
    // 5/6); set this to have it answer that form with Failure, as a device that does not would.
    bool refusesCompatibleRegisterWrites = false;
    // Answer every register write, in either form, with Failure.
    bool refusesRegisterWrites = false;
    // Answer a request for R0 or R1 as a whole bank with Failure instead of the bank.
    bool refusesBankDumps = false;
    // What the front panel shows for a value of the edit buffer, by parameter type, offset and
    // value: the answers to Parameter Display (0x17) requests. A value not listed is refused,
    // unless the device shows every value as its number.
    std::map<std::tuple<PCMParameterType, int, uint16_t>, std::string> displayTexts;
    bool displaysEveryValue = false;

    // What the device tells of its parameters (0x16), by type and offset (the header is its own); a
    // slot not listed is declined with Failure, as the device declines a slot its algorithm does not use.
    std::map<std::pair<PCMParameterType, int>, PCMParameterSpecification> parameterSpecifications;
    // The same for one algorithm: while the edit buffer holds a sound of a listed algorithm, the
    // device describes that algorithm's slots from its own table, as a device describes the
    // algorithm it runs.
    std::map<uint8_t, std::map<std::pair<PCMParameterType, int>, PCMParameterSpecification>>
        algorithmParameterSpecifications;
    // The Soft Row catalogue (0x24) by algorithm, as (row, column, name); an algorithm not listed is
    // declined with Failure.
    std::map<uint8_t, std::vector<std::tuple<uint8_t, uint8_t, std::string>>> softRowCatalogs;
    // Custom Control Name (0x1C) requests are answered from the edit buffer's custom controls.

    // Metadata misbehaviours. Requests never answered, as (message ID, first and second request
    // parameter), -1 matching any; then, by the requested message ID, answers sent this much later
    // and answers held back until the test releases them.
    std::set<std::tuple<int, int, int>> unansweredRequests;
    std::map<uint8_t, Seconds> lateAnswers;
    std::set<uint8_t> heldAnswers;
    void releaseHeldAnswers();
    // The next refusal of a request for this message ID takes the device this long: the Failure,
    // and everything the device sends after it, leave that much later, still in order.
    std::optional<std::pair<uint8_t, Seconds>> nextSlowRefusal;
    // Answers go out with this Device ID or product byte instead of the device's own.
    std::optional<uint8_t> answerDeviceID;
    std::optional<PCMProductID> answerProduct;

    // Faults and timing
    Seconds replyDelay = 0.005;
    // How long one byte takes on the wire, each way. 0: every message arrives whole, a reply
    // replyDelay after its request. Otherwise the device hears a message once its last byte is in,
    // and its replies leave one after another, byte by byte, as a cable carries them.
    Seconds wireSecondsPerByte = 0;
    static constexpr Seconds midiWireSecondsPerByte = 10.0 / 31250.0; // ten bits at 31,250 baud
    void dropNextReplies(int count) { dropReplies_ += count; }
    void corruptNextChecksums(int count) { corruptChecksums_ += count; }
    void truncateNextReplies(int count) { truncateReplies_ += count; }
    // The next reply leaves once more, this much later: a stale answer to a request long served.
    void repeatNextReply(Seconds after) { repeatReplyAfter_ = after; }
    // Faults of the way in: a message from the host for which `losesHeard` answers true never
    // reaches the device; the next messages reach it twice, or wait on the wire this long, and
    // everything after them with them, in order.
    std::function<bool(const std::vector<uint8_t>&)> losesHeard;
    void duplicateNextHeard(int count) { duplicateHeard_ += count; }
    void holdNextHeard(Seconds hold) { holdHeard_ = hold; }
    // Forgets the faults set for next messages that have not struck yet.
    void clearPendingFaults();
    // When a byte last went along the wire, either way (a message lost on the way in included).
    Seconds lastWireActivity() const { return lastWireActivity_; }
    void disconnect();
    void reconnect();
    bool isConnected() const { return connected_; }

    // Answer the next parameter or custom-control value writes (0x0B, 0x23) with Failure.
    void refuseNextValueWrites(int count) { refuseValueWrites_ += count; }
    // Answer with Failure the first value write for which `refuses` holds, told the write and how
    // many value writes the device took since this was set; every other write is taken.
    using ValueWriteChoice = std::function<bool(const PCM91Message& write, int takenBefore)>;
    void refuseValueWrite(ValueWriteChoice refuses)
    {
        refusesValueWrite_ = std::move(refuses);
        valueWritesTaken_ = 0;
    }
    // The one write that the choice refused, once it has.
    std::optional<PCM91Message> refusedValueWrite;

    // What the device heard, in order, and when each message was in.
    std::vector<std::vector<uint8_t>> received;
    std::vector<Seconds> receivedAt;

private:
    void hear(const std::vector<uint8_t>& message);
    void handleSysEx(const std::vector<uint8_t>& message);
    bool takeCompatibleRegisterWrite(const PCM91Message& decoded);
    void handleChannel(const std::vector<uint8_t>& message);
    void reply(std::vector<uint8_t> message);
    std::vector<uint8_t> frame(uint8_t messageID, const std::vector<uint8_t>& payload) const;
    std::optional<std::vector<uint8_t>> metadataAnswer(uint8_t requestedMessageID, int p0, int p1) const;
    void answer(uint8_t requestedMessageID, int p0, int p1, std::vector<uint8_t> message);
    std::vector<std::vector<uint8_t>> held_;
    std::vector<uint8_t> failure() const { return frame(0x7C, {}); }
    std::vector<uint8_t> registerBankDump(int bank) const;
    const PCMEffect* effectAt(int bank, int program) const;
    // Where the model keeps what a MIDI bank number names: R0/R1 as 9/10; -1 for a bank it lacks.
    int storedBank(int wireBank) const;
    int wireBank(int storedBank) const;
    bool isRegisterBank(int wireBank) const { return storedBank(wireBank) == 9 || storedBank(wireBank) == 10; }
    void deliver(const std::vector<uint8_t>& bytes);

    MainQueue& queue_;
    std::shared_ptr<FakePCM91Transport> transport_;
    FakeMidiSystem* system() const { return systemLifetime_.expired() ? nullptr : system_; }

    FakeMidiSystem* system_ = nullptr;
    std::weak_ptr<void> systemLifetime_;
    uint32_t sourceReference_ = 0;
    std::optional<MIDIEndpointProperties> unpluggedSource_;
    std::optional<MIDIEndpointProperties> unpluggedDestination_;
    uint32_t destinationReference_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool connected_ = true;
    int dropReplies_ = 0;
    int corruptChecksums_ = 0;
    int truncateReplies_ = 0;
    std::optional<Seconds> repeatReplyAfter_;
    int duplicateHeard_ = 0;
    std::optional<Seconds> holdHeard_;
    Seconds lastWireActivity_ = 0;
    int refuseValueWrites_ = 0;
    ValueWriteChoice refusesValueWrite_;
    int valueWritesTaken_ = 0;
    int selectedBank_ = 0;
    Seconds inboundWireFreeAt_ = 0;
    Seconds outboundWireFreeAt_ = 0;
    Seconds busyUntil_ = 0; // a slow refusal holds every later answer back until then
};

} // namespace ostrel
