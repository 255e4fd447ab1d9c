// The protocol's hot paths: the effect block both ways, reassembling SysEx from a busy MIDI stream,
// decoding a whole effect-bank dump, and importing a large Standard MIDI File.
#include "platform/Logger.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMDumpFileCodec.h"
#include "protocol/PCMEffectCodec.h"
#include "protocol/SysExStreamDecoder.h"

#include <benchmark/benchmark.h>

#include <random>

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

// The generator is seeded from the argument alone, so within one build the same seed gives the
// same effect and runs stay comparable. The draws form one sequence: adding or removing one
// changes the fields filled after it.
PCMEffect busyEffect(int seed)
{
    std::mt19937 random{uint32_t(seed)};
    PCMEffect effect = PCMEffect::emptyRegister();
    effect.algorithmID = uint8_t(random() % 20);
    effect.flags = 0x01;
    effect.name = "Preset " + std::to_string(seed);
    for (auto& value : effect.type2Parameters)
        value = uint16_t(random());
    // About one value in four takes the tempo form, so the codec meets both kinds in one block.
    for (auto& value : effect.type1Parameters)
        value = random() % 4 == 0 ? PCMParameterValue::fromTempo(uint8_t(random()), uint8_t(random()))
                                  : PCMParameterValue::fromAbsoluteValue(uint16_t(random()));
    for (auto& patch : effect.patches) {
        patch.isConnected = random() % 2 == 0;
        patch.pointCount = 4;
        // Positions climb in steps of 16 (0, 16, 32, 48), and the modulus of 1025 lets a level
        // reach 1024 itself.
        for (size_t i = 0; i < patch.points.size(); ++i)
            patch.points[i] = {uint8_t(i * 16), uint16_t(random() % 1025)};
    }
    for (auto& control : effect.customControls) {
        control.name = "Control";
        control.highLabel = "High";
        control.lowLabel = "Low";
    }
    return effect;
}

// Builds one whole frame: header, bank byte, label text, fifty effects, then the closing 0xF7. The
// seeds are 0 to 49 whatever the bank, so two banks differ only in their bank byte.
Bytes bankDumpFrame(uint8_t bank)
{
    Bytes frame{0xF0, 0x06, 0x11, 0x00, PCM91SysEx::effectBankMessageID, bank};
    // The padding counts towards the frame's length, which DecodeEffectBankDump compares with the
    // expected size.
    const std::string labels = "Bank   Row 0      Row 1      Row 2      Row 3      Row 4      ";
    frame.insert(frame.end(), labels.begin(), labels.end());
    for (int e = 0; e < 50; ++e) {
        const Bytes nibbles = PCM91SysEx::nibbles(PCMEffectCodec::encode(busyEffect(e)));
        frame.insert(frame.end(), nibbles.begin(), nibbles.end());
        // Every effect carries its own checksum, taken over the nibbles as sent and not over the
        // bytes they were split from.
        frame.push_back(PCM91SysEx::additiveChecksum(nibbles));
    }
    frame.push_back(0xF7);
    return frame;
}

// Replaced names would log; the benchmarks measure decoding, not a log sink.
struct QuietLog {
    // Keeps the sink it replaces so that the destructor can put it back when the benchmark
    // returns.
    QuietLog()
    {
        previous = Logger::setSink([](auto...) {});
    }
    ~QuietLog() { Logger::setSink(previous); }
    LogSink previous;
};

void EffectDecode(benchmark::State& state)
{
    // Encoded once, ahead of the loop, so that only decoding is timed.
    const Bytes block = PCMEffectCodec::encode(busyEffect(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(PCMEffectCodec::decode(block));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}
BENCHMARK(EffectDecode);

void EffectEncode(benchmark::State& state)
{
    const PCMEffect effect = busyEffect(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(PCMEffectCodec::encode(effect));
    state.SetBytesProcessed(int64_t(state.iterations()) * PCMEffect::byteCount);
}
BENCHMARK(EffectEncode);

// A megabyte as a device and a keyboard put it on one cable: effect dumps, parameter replies,
// notes and controllers with running status, clock bytes, even inside SysEx.
Bytes mixedTraffic()
{
    // A fixed seed gives both packet sizes the same traffic.
    std::mt19937 random(7);
    const Bytes dump = PCM91SysEx::singleEffectDump(busyEffect(3), 0, PCMProductID::pcm91, 127, 127);
    Bytes traffic;
    traffic.reserve(1 << 20);
    while (traffic.size() < (1u << 20)) {
        switch (random() % 4) {
        case 0: traffic.insert(traffic.end(), dump.begin(), dump.end()); break;
        case 1: {
            const Bytes reply = PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::patchable,
                                                                  int(random() % 86), false, uint16_t(random()));
            traffic.insert(traffic.end(), reply.begin(), reply.end());
            break;
        }
        // The second note, 0x41 0x60, has no status byte of its own and relies on the 0x90 before
        // it.
        case 2: traffic.insert(traffic.end(), {0x90, 0x40, 0x7F, 0x41, 0x60, 0xB0, 0x07, 0x64}); break;
        default: traffic.push_back(0xF8); break;
        }
    }
    // The last message appended may run past the megabyte; trimming makes the length exact and can
    // leave that message cut short.
    traffic.resize(1u << 20);
    return traffic;
}

void StreamDecodeMixedTraffic(benchmark::State& state)
{
    const Bytes traffic = mixedTraffic();
    const auto packet = size_t(state.range(0));
    for (auto _ : state) {
        // A new decoder for each pass, so a message left incomplete at the end of the traffic
        // cannot run into the next pass.
        SysExStreamDecoder decoder(SysExStreamDecoder::standardMaximumMessageSize);
        size_t messages = 0;
        for (size_t at = 0; at < traffic.size(); at += packet)
            messages += decoder.append(std::span(traffic).subspan(at, std::min(packet, traffic.size() - at))).size();
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(traffic.size()));
}
BENCHMARK(StreamDecodeMixedTraffic)->Arg(1)->Arg(512);

void DecodeEffectBankDump(benchmark::State& state)
{
    QuietLog quiet;
    const Bytes frame = bankDumpFrame(9);
    // A frame of the wrong length would time something other than a bank decode; after the error
    // is set, the loop below runs no iterations.
    if (frame.size() != size_t(PCM91SysEx::effectBankDumpByteCount))
        state.SkipWithError("the bank dump is not one bank long");
    for (auto _ : state)
        benchmark::DoNotOptimize(PCM91SysEx::decode(frame));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(DecodeEffectBankDump)->Unit(benchmark::kMillisecond);

// Seven bits to a byte, highest group first, with the top bit set on all but the last: 256 becomes
// 0x82 0x00, and 0 is a single 0x00.
Bytes variableLength(uint32_t value)
{
    Bytes out{uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

// The tag must have at least four characters. The length goes out as four bytes, highest first, so
// 11 bytes of data give 00 00 00 0B.
void appendChunk(Bytes& file, const char* tag, const Bytes& data)
{
    file.insert(file.end(), tag, tag + 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(uint8_t(data.size() >> shift));
    file.insert(file.end(), data.begin(), data.end());
}

// About 2 MB: a tempo track, then a track of seventeen bank dumps sent in 256-byte packets with
// controller traffic between them, the way a sequencer records a bulk dump.
Bytes largeMIDIFile()
{
    Bytes track;
    for (uint8_t bank = 0; bank < 17; ++bank) {
        const Bytes frame = bankDumpFrame(bank);
        // Starts at 1 because the frame's own 0xF0 is written as the event's status byte; later
        // packets open with 0xF7 as continuations, 10 ticks on.
        for (size_t at = 1; at < frame.size(); at += 256) {
            const size_t length = std::min<size_t>(256, frame.size() - at);
            track.push_back(at == 1 ? 0x00 : 0x0A);
            track.push_back(at == 1 ? 0xF0 : 0xF7);
            const Bytes vlq = variableLength(uint32_t(length));
            track.insert(track.end(), vlq.begin(), vlq.end());
            track.insert(track.end(), frame.begin() + std::ptrdiff_t(at), frame.begin() + std::ptrdiff_t(at + length));
            // The controller status is written out after each packet, since a SysEx event cancels
            // running status; the second controller then relies on it.
            track.insert(track.end(), {0x00, 0xB0, 0x07, 0x64, 0x00, 0x0A, 0x40});
        }
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes file;
    // Format 1, two tracks, 480 ticks to the quarter note (0x01E0).
    appendChunk(file, "MThd", {0x00, 0x01, 0x00, 0x02, 0x01, 0xE0});
    appendChunk(file, "MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    appendChunk(file, "MTrk", track);
    return file;
}

void ImportLargeMIDIFile(benchmark::State& state)
{
    QuietLog quiet;
    const Bytes file = largeMIDIFile();
    for (auto _ : state) {
        const auto dumps = PCMDumpFileCodec::decode(file, "mid");
        // Must match the number of banks largeMIDIFile writes.
        if (dumps.size() != 17)
            state.SkipWithError("the file did not import whole");
        benchmark::DoNotOptimize(dumps);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.counters["fileBytes"] = double(file.size());
}
BENCHMARK(ImportLargeMIDIFile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ostrel
