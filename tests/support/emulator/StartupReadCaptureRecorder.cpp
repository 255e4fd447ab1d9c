/*
 * Joins the editor's fake transport to an emulated device on an in-memory MIDI cable and logs both
 * directions as JSON rows. A message from the editor is numbered, logged, described to the device
 * and put on the wire. An answer returns through the wire's input port, is logged as a raw packet,
 * decoded into complete messages and then handed to the editor. Replies carry the number of the
 * latest send, even if they answer an earlier one. Rows stay in memory until they are written out.
 */
#include "emulator/StartupReadCaptureRecorder.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMParameterType.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace ostrel {

namespace {

// Uppercase two-digit bytes with single spaces between: {0xF0, 0x06} gives "F0 06", and no bytes
// give an empty string.
std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (const auto byte : bytes)
        text += (text.empty() ? "" : " ") + fmt::format("{:02X}", byte);
    return text;
}

// Replaces an existing file. Binary mode keeps the line ends a bare '\n' on every platform.
void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines)
        out << line << '\n';
    // A stream that failed to open stays failed, so one check after the loop also covers the open.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

// The callbacks set here hold `this`, so the recorder must stay alive and in place while the wire
// or the transport can still call them.
StartupReadCaptureRecorder::StartupReadCaptureRecorder(MainQueue& queue, VOR91Emulator& device)
    : queue_(queue), device_(device), host_(FakePCM91Transport::create(queue, true))
{
    MIDIEndpointProperties port;
    port.name = "Capture cable";
    port.displayName = "Capture cable";
    // One port serves as source and destination, hence the same reference twice in the attach
    // call.
    port_ = wire_.addPort(port, true, true);
    device_.attach(wire_, port_, port_);
    // Changes the caller's device, which from now on delivers its replies in paced pieces instead
    // of whole.
    device_.wireSecondsPerByte = VOR91Emulator::midiWireSecondsPerByte;
    wire_.createInputPort("capture", [this](uint32_t, std::span<const uint8_t> bytes, int64_t) {
        deviceSent(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    });
    wire_.connectSource(port_);
    host_->onSend = [this](const std::vector<uint8_t>& message) { hostSent(message); };
}

void StartupReadCaptureRecorder::prepareForStartupRead(VOR91Emulator& device)
{
    auto& effect = device.currentEditBuffer;
    // High nibble is the row, low nibble the column: 0xE0 is row 14, column 0 and 0xE2 is row 14,
    // column 2. The columns match the indices of the two controls named below.
    effect.softRowAssignments[0] = 0xE0;
    effect.softRowAssignments[3] = 0xE2;
    effect.customControls[0].name = "Swell";
    effect.customControls[2].name = "Bloom";
    // Filed under the algorithm the buffer holds now, so choose the algorithm before this call.
    device.softRowCatalogs[effect.algorithmID] = {{15, 15, "No Assignment"}, {0, 0, "Mix"}, {0, 1, "Level"}};
}

void StartupReadCaptureRecorder::hostSent(const std::vector<uint8_t>& message)
{
    // Counted before the row is built, so the send carries its own number; the first packet after
    // it gets sequence 1.
    ++query_;
    sequence_ = 0;
    traffic_.push_back(nlohmann::json{{"context", context},
                                      {"direction", "send"},
                                      {"elapsedSeconds", queue_.now()},
                                      {"hex", hex(message)},
                                      {"kind", "send"},
                                      {"queryID", query_}}
                           .dump());
    // Must precede the wire call: the device may look up its answer before that call returns.
    describe(message);
    wire_.onWire(port_, message);
}

void StartupReadCaptureRecorder::deviceSent(const std::vector<uint8_t>& packet)
{
    traffic_.push_back(nlohmann::json{{"context", context},
                                      {"direction", "receive"},
                                      {"elapsedSeconds", queue_.now()},
                                      {"hex", hex(packet)},
                                      {"kind", "packet"},
                                      {"queryID", query_},
                                      {"sequence", ++sequence_}}
                           .dump());
    // A row here carries the query open when its last packet arrived.
    for (const auto& message : decoder_.append(packet))
        frames_.push_back(nlohmann::json{{"context", context},
                                         {"direction", "receive"},
                                         {"elapsedSeconds", queue_.now()},
                                         {"hex", hex(message)},
                                         {"kind", "message"},
                                         {"queryID", query_}}
                              .dump());
    // Comes last because the editor may send its next message from inside this call, which would
    // raise the query number under rows not yet written.
    host_->receiveFragment(packet);
}

// The device knows every parameter the editor asks about: its range and the text its front panel
// shows for the current value.
void StartupReadCaptureRecorder::describe(const std::vector<uint8_t>& message)
{
    PCM91Message decoded;
    try {
        decoded = PCM91SysEx::decode(message);
    } catch (const std::exception&) {
        // An unreadable message gets no description but still goes out on the wire.
        return;
    }
    const auto* request = std::get_if<PCMDataRequest>(&decoded);
    if (!request || request->requestedMessageID != PCM91SysEx::parameterSpecificationMessageID ||
        request->parameters.size() < 2)
        return;
    const auto type = pcmParameterTypeFromRaw(request->parameters[0]);
    const int offset = request->parameters[1];
    const auto& effect = device_.currentEditBuffer;
    // Stays empty for an unknown type or an offset past the end; nothing is then added to the
    // device's tables.
    std::optional<uint16_t> value;
    if (type == PCMParameterType::patchable && offset < int(effect.type1Parameters.size()))
        value = effect.type1Parameters[size_t(offset)].absoluteValue();
    else if (type == PCMParameterType::nonPatchable && offset < int(effect.type2Parameters.size()))
        value = effect.type2Parameters[size_t(offset)];
    if (!value)
        return;
    PCMParameterSpecification specification;
    specification.type = *type;
    specification.offset = uint8_t(offset);
    specification.rowName = "Row";
    specification.parameterName = fmt::format("P{}.{}", request->parameters[0], offset);
    // At least 255, and never below the current value: 12 gives 255, 400 gives 400.
    specification.maximumValue = std::max<uint16_t>(*value, 255);
    // Existing entries win, so descriptions a test put in beforehand are kept. Display texts are
    // also keyed by value, so a changed value gets a text of its own.
    device_.parameterSpecifications.try_emplace({*type, offset}, specification);
    device_.displayTexts.try_emplace({*type, offset, *value}, fmt::format("{}.{} = {}", request->parameters[0], offset, *value));
}

// Can be called repeatedly; each call rewrites both files with all rows so far.
std::filesystem::path StartupReadCaptureRecorder::write(const std::filesystem::path& folder) const
{
    std::filesystem::create_directories(folder);
    writeLines(folder / "traffic.jsonl", traffic_);
    writeLines(folder / "frames.jsonl", frames_);
    return folder / "traffic.jsonl";
}

} // namespace ostrel
