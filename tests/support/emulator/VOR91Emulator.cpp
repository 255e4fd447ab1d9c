/*
 * Plays the device's end of a MIDI conversation, timed by the queue it is given. Messages from the
 * fake transport or the attached MIDI system enter through `hear`, which applies input faults and
 * cable delay; `receive` then records them and passes them to channel or SysEx handling, which
 * works on the edit buffer and the stored programs. Replies normally go through `reply`, which
 * applies output faults and schedules `deliver`; metadata answers first pass `answer`, which can
 * withhold, hold or delay them. Delayed calls share an alive flag, so they may outlast the device.
 */
#include "emulator/VOR91Emulator.h"

#include "protocol/PCM91Message.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMEffectCodec.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace ostrel {

VOR91Emulator::VOR91Emulator(MainQueue& queue, uint8_t id)
    : deviceID(id), currentEditBuffer(makeEffect("Deep Blue", 1)), queue_(queue)
{
}

VOR91Emulator::~VOR91Emulator()
{
    *alive_ = false; // replies still on the clock are not delivered
    // Both ends hold callbacks with `this` in them, and the shared transport can outlive the
    // device.
    if (transport_)
        transport_->onSend = nullptr;
    if (auto* attached = system())
        attached->onWire = nullptr;
}

PCMEffect VOR91Emulator::makeEffect(const std::string& name, uint8_t algorithmID)
{
    PCMEffect effect;
    effect.algorithmID = algorithmID;
    effect.flags = PCMEffect::validFlag;
    effect.name = name;
    effect.keywordIndices.assign(PCMEffect::keywordCount, 0);
    // 0xFF reads as row 15, column 15 when the assignment is asked for.
    effect.softRowAssignments.assign(PCMEffect::softRowSlotCount, 0xFF);
    effect.type2Parameters.assign(PCMEffect::type2ParameterCount, 0);
    // Each parameter starts with its own index as value, so parameter 7 reads 7 and a mixed-up
    // offset shows in a test.
    for (int i = 0; i < PCMEffect::type1ParameterCount; ++i)
        effect.type1Parameters.push_back(PCMParameterValue::fromAbsoluteValue(uint16_t(i)));
    for (int i = 0; i < PCMEffect::patchCount; ++i) {
        PCMPatch patch;
        patch.id = i;
        patch.points.assign(PCMPatch::storedPointCount, {});
        effect.patches.push_back(patch);
    }
    for (int i = 0; i < PCMEffect::customControlCount; ++i) {
        PCMCustomControl control;
        control.id = i;
        effect.customControls.push_back(control);
    }
    effect.adjust.id = PCMCustomControl::adjustID;
    return effect;
}

std::shared_ptr<FakePCM91Transport> VOR91Emulator::transport()
{
    // Created on the first call; later calls return the same transport.
    if (!transport_) {
        transport_ = FakePCM91Transport::create(queue_, true);
        transport_->onSend = [this](const std::vector<uint8_t>& message) { hear(message); };
    }
    return transport_;
}

void VOR91Emulator::attach(FakeMidiSystem& system, uint32_t sourceReference, uint32_t destinationReference)
{
    system_ = &system;
    systemLifetime_ = system.lifetime();
    sourceReference_ = sourceReference;
    destinationReference_ = destinationReference;
    // Takes over the system's single wire listener. Traffic for other destinations is ignored.
    system.onWire = [this](uint32_t destination, const std::vector<uint8_t>& bytes) {
        if (destination == destinationReference_)
            hear(bytes);
    };
}

void VOR91Emulator::disconnect()
{
    connected_ = false;
    if (transport_)
        transport_->setConnected(false);
    // The port properties are copied before the ports are removed, since `reconnect` needs them to
    // list the ports again.
    if (auto* attached = system()) {
        for (const auto& p : attached->sources())
            if (p.reference == sourceReference_)
                unpluggedSource_ = p;
        for (const auto& p : attached->destinations())
            if (p.reference == destinationReference_)
                unpluggedDestination_ = p;
        attached->removePort(sourceReference_);
        attached->removePort(destinationReference_);
        attached->announce();
    }
}

void VOR91Emulator::reconnect()
{
    connected_ = true;
    if (transport_)
        transport_->setConnected(true);
    if (auto* attached = system()) {
        // A port that is both source and destination goes back once with both roles; two separate
        // ports go back one by one.
        const bool samePort = sourceReference_ == destinationReference_;
        if (unpluggedSource_)
            attached->addPort(*unpluggedSource_, true, samePort);
        if (unpluggedDestination_ && !samePort)
            attached->addPort(*unpluggedDestination_, false, true);
        // Emptied so that a second `reconnect` does not add the ports again.
        unpluggedSource_.reset();
        unpluggedDestination_.reset();
        attached->announce();
    }
}

// Resets the counted and one-shot faults of `hear` and `reply` and the count of refused value
// writes. The refusal predicate, a pending slow refusal and the held or late answers stay as they
// are.
void VOR91Emulator::clearPendingFaults()
{
    dropReplies_ = corruptChecksums_ = truncateReplies_ = refuseValueWrites_ = 0;
    duplicateHeard_ = 0;
    losesHeard = nullptr;
    repeatReplyAfter_.reset();
    holdHeard_.reset();
}

void VOR91Emulator::hear(const std::vector<uint8_t>& message)
{
    const Seconds now = queue_.now();
    lastWireActivity_ = now;
    // A lost message still counts as wire activity, but it is not recorded and uses up neither a
    // duplicate nor a hold.
    if (losesHeard && losesHeard(message))
        return;
    const int copies = duplicateHeard_ > 0 ? 2 : 1;
    duplicateHeard_ = std::max(0, duplicateHeard_ - 1);
    // Used by one message. The hold pushes back the time the wire is free, so messages that follow
    // queue up behind it too.
    if (const auto hold = std::exchange(holdHeard_, std::nullopt))
        inboundWireFreeAt_ = std::max(inboundWireFreeAt_, now + *hold);
    for (int copy = 0; copy < copies; ++copy) {
        // With no pacing and a free wire the message is handled before `hear` returns, replies
        // being scheduled from there. If an earlier hold still blocks the wire, it is queued
        // instead and keeps its place.
        if (wireSecondsPerByte <= 0 && inboundWireFreeAt_ <= now) {
            receive(message);
            continue;
        }
        // Arrival is when the last byte has crossed. With the wire free at 2.0 s, now 1.5 s and
        // 100 bytes at 0.001 s each, it arrives at 2.1 s, a delay of 0.6 s. A duplicate then
        // starts from 2.1 s.
        inboundWireFreeAt_ = std::max(inboundWireFreeAt_, now) + double(message.size()) * std::max(0.0, wireSecondsPerByte);
        queue_.asyncAfter(inboundWireFreeAt_ - now, [this, alive = alive_, message] {
            if (*alive)
                receive(message);
        });
    }
}

void VOR91Emulator::receive(const std::vector<uint8_t>& message)
{
    // The connection is tested on arrival, so a message still on the cable when the device is
    // unplugged is lost.
    if (!connected_ || message.empty())
        return;
    // Recorded before decoding, so the list also holds messages the device ignores or refuses.
    received.push_back(message);
    receivedAt.push_back(queue_.now());
    if (message.front() == 0xF0)
        handleSysEx(message);
    else
        handleChannel(message);
}

// Bank Select (controller 32) then Program Change load a stored effect into the edit buffer.
void VOR91Emulator::handleChannel(const std::vector<uint8_t>& message)
{
    // Masking off the low nibble accepts any MIDI channel: 0xB3 counts as 0xB0.
    const uint8_t kind = message[0] & 0xF0;
    if (kind == 0xB0 && message.size() >= 3 && message[1] == 0x20)
        selectedBank_ = message[2];
    // An empty slot leaves the edit buffer untouched, and a bank select alone loads nothing.
    if (kind == 0xC0 && message.size() >= 2)
        if (const auto* effect = effectAt(selectedBank_, message[1]))
            currentEditBuffer = *effect;
}

// `bank` is a MIDI bank number as the model counts them.
const PCMEffect* VOR91Emulator::effectAt(int bank, int program) const
{
    // 127/127 addresses the edit buffer. It is tested before the bank is translated, since on a
    // PCM 90 bank 127 would become -1.
    if (bank == 127 && program == 127)
        return &currentEditBuffer;
    const auto found = programs.find({storedBank(bank), program});
    return found == programs.end() ? nullptr : &found->second;
}

// `programs` is keyed by stored bank, with the registers at 9 and 10. A PCM 90 calls those 5 and 6
// on the wire: 4 stays 4, 5 becomes 9, 6 becomes 10, and 7 gives -1 for no such bank. Other
// products use the stored numbers directly.
int VOR91Emulator::storedBank(int wire) const
{
    if (product != PCMProductID::pcm90)
        return wire;
    if (wire == 5 || wire == 6)
        return wire + 4;
    return wire < 5 ? wire : -1;
}

// The way back for a PCM 90's registers: 9 becomes 5 and 10 becomes 6. Other numbers pass
// unchanged.
int VOR91Emulator::wireBank(int stored) const
{
    return product == PCMProductID::pcm90 && (stored == 9 || stored == 10) ? stored - 4 : stored;
}

// Five header bytes, the payload and F7, hence the 6 extra. Product, device ID and message ID sit
// at indices 2, 3 and 4, where `answer` and `reply` look for them.
std::vector<uint8_t> VOR91Emulator::frame(uint8_t messageID, const std::vector<uint8_t>& payload) const
{
    std::vector<uint8_t> m;
    m.reserve(payload.size() + 6);
    for (uint8_t b : {uint8_t(0xF0), PCM91SysEx::lexiconManufacturerID, rawValue(product), deviceID, messageID})
        m.push_back(b);
    m.insert(m.end(), payload.begin(), payload.end());
    m.push_back(0xF7);
    return m;
}

void VOR91Emulator::handleSysEx(const std::vector<uint8_t>& message)
{
    PCM91Message decoded;
    try {
        decoded = PCM91SysEx::decode(message);
    } catch (const std::exception&) {
        return; // the device ignores what it cannot read
    }
    // Message types without a header yield nothing here and are dropped by the address check
    // below.
    const auto header = std::visit(
        [](const auto& m) -> std::optional<PCMSysExHeader> {
            if constexpr (requires { m.header; })
                return m.header;
            else
                return std::nullopt;
        },
        decoded);
    // Has to come before the product check, which would drop a dump that carries the other model's
    // product number.
    if (takeCompatibleRegisterWrite(decoded))
        return;
    // Device ID 127 addresses any device. A message for another product or ID gets silence, not a
    // refusal.
    if (!header || header->product != product || (header->deviceID != deviceID && header->deviceID != 127))
        return;

    if (const auto* request = std::get_if<PCMDataRequest>(&decoded)) {
        const int p0 = request->parameters.size() > 0 ? request->parameters[0] : 0;
        const int p1 = request->parameters.size() > 1 ? request->parameters[1] : 0;
        switch (request->requestedMessageID) {
        case PCM91SysEx::systemConfigurationMessageID: {
            // Layout: version in bytes 0 and 1, two bytes per bank from 21, the algorithm count at
            // 100 and the IDs from 101. That leaves room for 68 algorithm IDs.
            std::vector<uint8_t> payload(169, 0);
            payload[0] = majorVersion;
            payload[1] = minorVersion;
            auto banks = configurationBanks.value_or(std::vector<PCMSystemConfiguration::Bank>{});
            // On a PCM 90 the numbers 7 to 10 map to -1 and are skipped, which leaves banks 0 to
            // 6.
            if (!configurationBanks) // every bank the model has, by its own number
                for (int bank = 0; bank <= 10; ++bank)
                    if (const int stored = storedBank(bank); stored >= 0)
                        banks.push_back({uint8_t(bank), 50, stored <= 8}); // factory banks are read-only
            for (const auto& bank : banks) {
                if (bank.id > 31)
                    continue; // the reply has room for 32 banks
                // Bank 9 fills bytes 39 and 40; bank 31, the last accepted, ends at byte 84, short
                // of the algorithm count.
                payload[size_t(21 + 2 * bank.id)] = bank.programCount;
                payload[size_t(22 + 2 * bank.id)] = bank.isReadOnly ? 1 : 0;
            }
            payload[100] = uint8_t(algorithmIDs.size());
            std::copy(algorithmIDs.begin(), algorithmIDs.end(), payload.begin() + 101);
            return reply(frame(PCM91SysEx::systemConfigurationMessageID, payload));
        }
        case PCM91SysEx::effectBankMessageID:
            if (isRegisterBank(p0) && !refusesBankDumps)
                return reply(registerBankDump(p0));
            return reply(failure());
        case PCM91SysEx::singleEffectMessageID:
            if (const auto* effect = effectAt(p0, p1))
                return reply(PCM91SysEx::singleEffectDump(*effect, deviceID, product, p0, p1));
            return reply(failure());
        case PCM91SysEx::effectInformationMessageID: {
            const auto* effect = effectAt(p0, p1);
            // A factory slot with nothing stored still answers, with a made-up name: bank 2,
            // program 7 becomes "Preset 2.07" on algorithm 1. Other empty slots are refused.
            const bool factorySlot = storedBank(p0) >= 0 && storedBank(p0) <= 8 && p1 <= 49;
            if (!effect && !factorySlot)
                return reply(failure());
            std::vector<uint8_t> payload{uint8_t(p0), uint8_t(p1)};
            PCM91SysEx::appendLexiconASCII(payload, fmt::format("Algorithm {}", effect ? effect->algorithmID : 1), 16);
            PCM91SysEx::appendLexiconASCII(payload, effect ? effect->name : fmt::format("Preset {}.{:02}", p0, p1), 12);
            return reply(frame(PCM91SysEx::effectInformationMessageID, payload));
        }
        case PCM91SysEx::softRowAssignmentMessageID:
        case PCM91SysEx::parameterDisplayMessageID:
        case PCM91SysEx::parameterSpecificationMessageID:
        case PCM91SysEx::softRowDisplayMessageID:
        case PCM91SysEx::customControlNameMessageID: {
            const auto id = uint8_t(request->requestedMessageID);
            // A request the tables cannot answer becomes a failure message, which passes through
            // the same delays and holds as a proper answer.
            return answer(id, p0, p1, metadataAnswer(id, p0, p1).value_or(failure()));
        }
        default: return reply(failure());
        }
    }
    const bool valueWrite =
        std::holds_alternative<PCMParameterValueMessage>(decoded) || std::holds_alternative<PCMCustomControlValue>(decoded);
    // Refusals are decided before the write is applied, so a refused value leaves the edit buffer
    // as it was. These counted refusals are not shown to the predicate below.
    if (valueWrite && refuseValueWrites_ > 0) {
        --refuseValueWrites_;
        return reply(failure());
    }
    if (valueWrite && refusesValueWrite_) {
        // The predicate sees the message and the number of writes let through so far; one that
        // answers true at a count of 2 lets two more pass from 0 and refuses the third. It is
        // dropped after its first refusal.
        if (refusesValueWrite_(decoded, valueWritesTaken_)) {
            refusesValueWrite_ = nullptr;
            refusedValueWrite = decoded;
            return reply(failure());
        }
        ++valueWritesTaken_;
    }
    // A value write that lands is taken in silence; an ID or offset out of range gets a failure
    // message.
    if (const auto* control = std::get_if<PCMCustomControlValue>(&decoded)) {
        auto& effect = currentEditBuffer;
        if (control->controlID == 4)
            effect.adjust.lastValue = control->value;
        else if (control->controlID < effect.customControls.size())
            effect.customControls[control->controlID].lastValue = control->value;
        else
            reply(failure());
        return;
    }
    if (const auto* write = std::get_if<PCMParameterValueMessage>(&decoded)) {
        auto& effect = currentEditBuffer;
        if (write->type == PCMParameterType::patchable && write->offset < effect.type1Parameters.size())
            effect.type1Parameters[write->offset] = write->value;
        else if (write->type == PCMParameterType::nonPatchable && write->offset < effect.type2Parameters.size())
            effect.type2Parameters[write->offset] = write->value.absoluteValue();
        else
            reply(failure());
        return;
    }
    // Effect dumps follow the same rule: no answer when stored, a failure message when refused.
    if (const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded)) {
        if (dump->isCurrentEditBuffer())
            currentEditBuffer = dump->effect;
        else if (isRegisterBank(dump->bank) && refusesRegisterWrites)
            reply(failure());
        else if (isRegisterBank(dump->bank)) // the user registers R0 and R1
            programs[{storedBank(dump->bank), dump->program}] = dump->effect;
        else
            reply(failure());
    }
}

// What the device knows of the edited algorithm, for the metadata requests; nothing: it declines.
std::optional<std::vector<uint8_t>> VOR91Emulator::metadataAnswer(uint8_t requestedMessageID, int p0, int p1) const
{
    // Everything is answered from the edit buffer, so loading another effect changes the answers.
    const auto& effect = currentEditBuffer;
    const auto type = pcmParameterTypeFromRaw(uint8_t(p0));
    switch (requestedMessageID) {
    case PCM91SysEx::softRowAssignmentMessageID: {
        if (p0 >= int(effect.softRowAssignments.size()))
            return std::nullopt;
        const uint8_t byte = effect.softRowAssignments[size_t(p0)];
        // SysEx data bytes must stay below 0x80, so the assignment travels as two nibbles: 0xE2 is
        // sent as 14 and 2.
        return frame(requestedMessageID, {uint8_t(p0), uint8_t(byte >> 4), uint8_t(byte & 0x0F)});
    }
    case PCM91SysEx::parameterDisplayMessageID: {
        std::optional<uint16_t> value;
        if (type == PCMParameterType::patchable && p1 < int(effect.type1Parameters.size()))
            value = effect.type1Parameters[size_t(p1)].absoluteValue();
        else if (type == PCMParameterType::nonPatchable && p1 < int(effect.type2Parameters.size()))
            value = effect.type2Parameters[size_t(p1)];
        // Texts are looked up by the parameter's current value, so a changed value needs its own
        // entry. `type` is read only when a value was found, which implies a known type.
        const auto text = value ? displayTexts.find({*type, p1, *value}) : displayTexts.end();
        if (text == displayTexts.end() && !(value && displaysEveryValue))
            return std::nullopt;
        // Without a text, `displaysEveryValue` makes the plain decimal number the display.
        const std::string shown = text != displayTexts.end() ? text->second : std::to_string(*value);
        std::vector<uint8_t> payload{uint8_t(p0), uint8_t(p1)};
        PCM91SysEx::appendLexiconASCII(payload, shown, int(shown.size()));
        return frame(requestedMessageID, payload);
    }
    case PCM91SysEx::parameterSpecificationMessageID: {
        const auto own = algorithmParameterSpecifications.find(effect.algorithmID);
        // An algorithm with its own table uses that alone; a parameter missing there is declined,
        // even if the shared table has it.
        const auto& described = own != algorithmParameterSpecifications.end() ? own->second : parameterSpecifications;
        const auto found = type ? described.find({*type, p1}) : described.end();
        if (found == described.end())
            return std::nullopt;
        const auto& spec = found->second;
        std::vector<uint8_t> payload{uint8_t(p0), uint8_t(p1), spec.flags};
        PCM91SysEx::appendLexiconASCII(payload, spec.rowName, 12);
        PCM91SysEx::appendLexiconASCII(payload, spec.parameterName, 12);
        const auto maximum = PCM91SysEx::valueNibbles(spec.maximumValue);
        payload.insert(payload.end(), maximum.begin(), maximum.end());
        payload.push_back(spec.destinationListID);
        payload.push_back(spec.destinationListIndex);
        return frame(requestedMessageID, payload);
    }
    case PCM91SysEx::softRowDisplayMessageID: {
        // 0x7F asks for the algorithm the edit buffer holds; the answer names the algorithm as asked.
        const auto found = softRowCatalogs.find(p0 == 0x7F ? effect.algorithmID : uint8_t(p0));
        if (found == softRowCatalogs.end() || found->second.empty())
            return std::nullopt;
        std::vector<uint8_t> payload{uint8_t(p0), uint8_t(found->second.size())};
        for (const auto& [row, column, name] : found->second) {
            payload.push_back(row);
            payload.push_back(column);
            PCM91SysEx::appendLexiconASCII(payload, name, 20);
        }
        // Pads with spaces to 64 entries of 22 bytes (row, column, 20 characters), so the payload
        // is 1410 bytes however short the catalogue. Entries past the 64th would be cut.
        payload.resize(2 + 64 * 22, 0x20);
        return frame(requestedMessageID, payload);
    }
    case PCM91SysEx::customControlNameMessageID:
        if (p0 < 0 || size_t(p0) >= effect.customControls.size())
            return std::nullopt;
        return PCM91SysEx::customControlName(deviceID, product, p0, effect.customControls[size_t(p0)]);
    default: return std::nullopt;
    }
}

// The first matching rule decides: withheld, slow refusal, held, late, then a plain reply.
void VOR91Emulator::answer(uint8_t requestedMessageID, int p0, int p1, std::vector<uint8_t> message)
{
    // -1 stands for any parameter: an entry {id, 3, -1} silences the request for every second
    // parameter once the first is 3.
    for (const int first : {p0, -1})
        for (const int second : {p1, -1})
            if (unansweredRequests.count({requestedMessageID, first, second}))
                return;
    // Makes the answer look as if it came from another product; the next step does the same for
    // the device ID.
    if (answerProduct && message.size() > 3)
        message[2] = rawValue(*answerProduct);
    if (answerDeviceID && message.size() > 3)
        message[3] = *answerDeviceID;
    if (nextSlowRefusal && nextSlowRefusal->first == requestedMessageID && message.size() > 4 &&
        message[4] == 0x7C) {
        const Seconds delay = std::exchange(nextSlowRefusal, std::nullopt)->second;
        // Until then the device counts as busy, and `reply` keeps unpaced replies behind this
        // refusal. The refusal itself goes straight to `deliver`, so the reply faults and pacing
        // do not touch it.
        busyUntil_ = queue_.now() + delay;
        queue_.asyncAfter(delay, [this, alive = alive_, message = std::move(message)] {
            if (*alive && connected_)
                deliver(message);
        });
        return;
    }
    if (heldAnswers.count(requestedMessageID)) {
        held_.push_back(std::move(message));
        return;
    }
    if (const auto late = lateAnswers.find(requestedMessageID); late != lateAnswers.end()) {
        // This delay comes on top of the one `reply` adds, and reply faults are used up when the
        // timer fires, not when the request arrives.
        queue_.asyncAfter(late->second, [this, alive = alive_, message = std::move(message)]() mutable {
            if (*alive)
                reply(std::move(message));
        });
        return;
    }
    reply(std::move(message));
}

void VOR91Emulator::releaseHeldAnswers()
{
    // Taken out of the member first, then sent in the order the requests came.
    auto held = std::move(held_);
    held_.clear();
    for (auto& message : held)
        reply(std::move(message));
}

// R0 or R1 as the device dumps a bank: its label, five row labels, then fifty effects, each as
// nibbles with its checksum; a slot that holds nothing is a block of zeros.
std::vector<uint8_t> VOR91Emulator::registerBankDump(int bank) const
{
    std::vector<uint8_t> payload{uint8_t(bank)};
    // Stored bank 9 is labelled R0 and 10 is R1.
    PCM91SysEx::appendLexiconASCII(payload, fmt::format("R{}", storedBank(bank) - 9), 7);
    for (int row = 0; row < 5; ++row)
        PCM91SysEx::appendLexiconASCII(payload, fmt::format("Row {}", row), 11);
    for (int program = 0; program < 50; ++program) {
        const auto found = programs.find({storedBank(bank), program});
        const auto block = found == programs.end() ? std::vector<uint8_t>(PCMEffect::byteCount, 0)
                                                   : PCMEffectCodec::encode(found->second);
        // Marks where this effect's nibbles begin, since the checksum covers that block alone and
        // not the labels or earlier effects.
        const size_t at = payload.size();
        PCM91SysEx::appendNibbles(payload, block);
        payload.push_back(PCM91SysEx::additiveChecksum(std::span(payload).subspan(at)));
    }
    return frame(PCM91SysEx::effectBankMessageID, payload);
}

// Lets a PCM 91 accept a register dump addressed to a PCM 90. True means the message was dealt
// with, stored or refused; false leaves it to the normal path.
bool VOR91Emulator::takeCompatibleRegisterWrite(const PCM91Message& decoded)
{
    const auto* dump = std::get_if<PCMSingleEffectDump>(&decoded);
    if (product != PCMProductID::pcm91 || !dump || dump->header.product != PCMProductID::pcm90 ||
        (dump->header.deviceID != deviceID && dump->header.deviceID != 127) || dump->isCurrentEditBuffer())
        return false;
    // The dump uses the PCM 90's bank numbers, so 5 and 6 go to stored banks 9 and 10.
    // `storedBank` translates only when the device itself is a PCM 90, hence the sum here.
    if (refusesCompatibleRegisterWrites || refusesRegisterWrites || (dump->bank != 5 && dump->bank != 6))
        reply(failure());
    else
        programs[{dump->bank + 4, dump->program}] = dump->effect;
    return true;
}

void VOR91Emulator::selectFromFrontPanel(int bank, int program, bool announcesSysEx, bool announcesChannel)
{
    selectedBank_ = bank;
    // An empty slot loads a made-up effect named after its position; nothing is added to
    // `programs`.
    if (const auto* effect = effectAt(bank, program))
        currentEditBuffer = *effect;
    else
        currentEditBuffer = makeEffect(fmt::format("Preset {}.{:02}", bank, program));
    if (announcesSysEx)
        reply(frame(PCM91SysEx::programChangeMessageID, {uint8_t(bank), uint8_t(program)}));
    if (announcesChannel) {
        // Channels count from 1, the status nibble from 0: channel 3 sends 0xB2 and 0xC2.
        const auto status = uint8_t(channel - 1);
        // Bypasses `reply`, so its faults and pacing leave these messages alone. Bank select goes
        // first because a program change applies to the bank already selected.
        queue_.asyncAfter(replyDelay, [this, alive = alive_, status, bank, program] {
            if (!*alive || !connected_)
                return;
            const std::vector<uint8_t> bankSelect{uint8_t(0xB0 | status), 0x20, uint8_t(bank)};
            const std::vector<uint8_t> programChange{uint8_t(0xC0 | status), uint8_t(program)};
            lastWireActivity_ = queue_.now();
            if (transport_) {
                transport_->receiveChannelMessage(bankSelect);
                transport_->receiveChannelMessage(programChange);
            }
            if (auto* attached = system()) {
                attached->receive(sourceReference_, bankSelect);
                attached->receive(sourceReference_, programChange);
            }
        });
    }
}

// Sets the value, then announces it as the device would. An unknown control changes nothing and
// sends nothing.
void VOR91Emulator::turnControlOnFrontPanel(int controlID, uint8_t value)
{
    if (controlID == PCMCustomControl::adjustID)
        currentEditBuffer.adjust.lastValue = value;
    else if (controlID >= 0 && size_t(controlID) < currentEditBuffer.customControls.size())
        currentEditBuffer.customControls[size_t(controlID)].lastValue = value;
    else
        return;
    reply(PCM91SysEx::customControlValue(deviceID, product, controlID, value));
}

// Works like the control above: the buffer is updated before the message is scheduled, and an
// offset out of range is ignored.
void VOR91Emulator::turnParameterOnFrontPanel(PCMParameterType type, int offset, uint16_t value)
{
    auto& effect = currentEditBuffer;
    if (type == PCMParameterType::patchable && offset >= 0 && size_t(offset) < effect.type1Parameters.size())
        effect.type1Parameters[size_t(offset)] = PCMParameterValue::fromAbsoluteValue(value);
    else if (type == PCMParameterType::nonPatchable && offset >= 0 && size_t(offset) < effect.type2Parameters.size())
        effect.type2Parameters[size_t(offset)] = value;
    else
        return;
    reply(PCM91SysEx::parameterValue(deviceID, product, type, offset, PCMParameterValue::fromAbsoluteValue(value)));
}

// Both ends hear the message if both are in use. Callers that run late test the connection
// themselves first.
void VOR91Emulator::deliver(const std::vector<uint8_t>& bytes)
{
    lastWireActivity_ = queue_.now();
    if (transport_)
        transport_->receiveFragment(bytes);
    if (auto* attached = system())
        attached->receive(sourceReference_, bytes);
}

void VOR91Emulator::reply(std::vector<uint8_t> message)
{
    // A dropped reply uses up no other fault; those wait for the next reply that gets through.
    if (dropReplies_ > 0) {
        --dropReplies_;
        return;
    }
    if (corruptChecksums_ > 0 && message.size() > 2 && message[4] == PCM91SysEx::singleEffectMessageID) {
        --corruptChecksums_;
        // The checksum is the byte before F7. Adding 1 within seven bits always changes it and
        // keeps it a data byte: 0x7F becomes 0x00.
        auto& checksum = message[message.size() - 2];
        checksum = uint8_t((checksum + 1) & 0x7F);
    }
    if (truncateReplies_ > 0) {
        --truncateReplies_;
        message.resize(message.size() / 2); // cut off on the wire: no F7
    }
    // The repeat copies the message after the faults above, so a corrupted or truncated reply is
    // repeated that way. It arrives in one piece even when the cable is paced.
    if (const auto after = std::exchange(repeatReplyAfter_, std::nullopt))
        queue_.asyncAfter(*after, [this, alive = alive_, message] {
            if (*alive && connected_)
                deliver(message);
        });
    if (wireSecondsPerByte <= 0) {
        // Waits for the longer of the normal delay and 1 ms past the busy time: busy until 5.0 s,
        // now 4.5 s and a delay of 0.01 s give 0.501 s.
        const Seconds after = std::max(replyDelay, busyUntil_ + 0.001 - queue_.now());
        queue_.asyncAfter(after, [this, alive = alive_, message = std::move(message)] {
            if (*alive && connected_)
                deliver(message);
        });
        return;
    }
    // Paced: the host's input sees the bytes as they come off the cable, a few at a time.
    constexpr size_t piece = 64;
    const Seconds now = queue_.now();
    // A reply waits until the previous one has left the cable, so pieces of two replies do not
    // mix.
    const Seconds start = std::max(now + replyDelay, outboundWireFreeAt_);
    outboundWireFreeAt_ = start + double(message.size()) * wireSecondsPerByte;
    for (size_t at = 0; at < message.size(); at += piece) {
        const size_t end = std::min(message.size(), at + piece);
        std::vector<uint8_t> bytes(message.begin() + std::ptrdiff_t(at), message.begin() + std::ptrdiff_t(end));
        // A piece arrives once its last byte has crossed: 150 bytes at 0.001 s each come as 64, 64
        // and 22 bytes, at 0.064, 0.128 and 0.150 s after the start.
        queue_.asyncAfter(start + double(end) * wireSecondsPerByte - now,
                          [this, alive = alive_, bytes = std::move(bytes)] {
                              // Tested for each piece, so unplugging midway cuts off the rest of
                              // the message.
                              if (*alive && connected_)
                                  deliver(bytes);
                          });
    }
}

} // namespace ostrel
