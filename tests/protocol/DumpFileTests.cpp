#include "ProtocolTestSupport.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMDumpFileCodec.h"
#include "protocol/PCMDumpFileError.h"
#include "protocol/PCMEffectCodec.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::Bytes;
using testing::errorOf;
using testing::sampleEffect;
namespace SysEx = PCM91SysEx;
namespace Codec = PCMDumpFileCodec;
using Messages = std::vector<Bytes>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes ascii(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

PCMEffect named(std::string name)
{
    PCMEffect effect = sampleEffect();
    effect.name = std::move(name);
    return effect;
}

const Bytes firstDump = SysEx::singleEffectDump(named("First"), 0, PCMProductID::pcm91, 127, 127);
const Bytes secondDump = SysEx::singleEffectDump(named("Second"), 3, PCMProductID::pcm90, 0, 5);

template <typename F> std::string failureText(F&& f)
{
    const auto error = errorOf<PCMDumpFileError>(f);
    return error ? error->what() : "(no error)";
}

TEST(PCMDumpFileError, DescriptionsAreTheUsersTexts)
{
    struct Case {
        PCMDumpFileError error;
        const char* text;
    };
    const Case cases[] = {
        {PCMDumpFileError::unsupportedFileType("txt"), "Unsupported dump file type .txt. Choose .syx or .mid."},
        {PCMDumpFileError::invalidMIDIEvent("status F4"),
         "The Standard MIDI File contains an invalid MIDI event: status F4."},
        {PCMDumpFileError::invalidDump(1, "Checksum mismatch: expected 0A, received 0B."),
         "PCM dump 2 is damaged or unsupported: Checksum mismatch: expected 0A, received 0B."},
        {PCMDumpFileError::emptyFile(), "The selected file is empty."},
        {PCMDumpFileError::invalidMIDIHeader(),
         "The file is not a valid Standard MIDI File (MThd is missing or damaged)."},
        {PCMDumpFileError::truncatedMIDIFile(), "The Standard MIDI File ends in the middle of a track or event."},
        {PCMDumpFileError::incompleteSysEx(), "The file ends before a SysEx F7 terminator."},
        {PCMDumpFileError::noSupportedDumps(), "No PCM 90/91 Single Effect or Effect Bank Dump was found."},
        {PCMDumpFileError::interruptedSysEx(),
         "A SysEx message in the Standard MIDI File is cut off: the next one starts before its F7 terminator."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.text);
    EXPECT_FALSE(PCMDumpFileError::invalidDump(0, "x") == PCMDumpFileError::invalidDump(1, "x"));
}

TEST(PCMDumpFileCodec, ChoosesTheReaderByExtension)
{
    EXPECT_EQ(failureText([] { Codec::decode(Bytes{}, "txt"); }), "The selected file is empty.");
    EXPECT_EQ(failureText([] { Codec::decode(Bytes{}, "syx"); }), "The selected file is empty.");
    EXPECT_EQ(failureText([&] { Codec::decode(firstDump, "TXT"); }),
              "Unsupported dump file type .txt. Choose .syx or .mid.");
    EXPECT_EQ(failureText([&] { Codec::decode(firstDump, ""); }), "Unsupported dump file type .. Choose .syx or .mid.");
    EXPECT_EQ(Codec::decode(firstDump, "SYX").size(), 1u);
    for (const char* midi : {"Mid", "MIDI"})
        EXPECT_EQ(failureText([&] { Codec::decode(firstDump, midi); }),
                  "The file is not a valid Standard MIDI File (MThd is missing or damaged).");
}

TEST(PCMDumpFileCodec, RawSysExFiles)
{
    const Bytes foreign{0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    const Bytes file = ascii("header text\n") + firstDump + ascii("between") + foreign + secondDump + ascii("end");
    const auto dumps = Codec::decode(file, "syx");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(std::get<PCMSingleEffectDump>(dumps[0].dump).effect, named("First"));
    EXPECT_EQ(dumps[0].name(), "First");
    EXPECT_EQ(dumps[0].location(), "Current Edit Buffer");
    EXPECT_EQ(std::get<PCMSingleEffectDump>(dumps[1].dump).header, (PCMSysExHeader{PCMProductID::pcm90, 3, 0x02}));
    EXPECT_EQ(dumps[1].location(), "Bank 0 \u00b7 Program 5");
    EXPECT_EQ(Codec::rawSysExMessages(file), (Messages{firstDump, foreign, secondDump}));

    // A message cut short is left out with its place; every complete dump around it is read.
    const Bytes cut(firstDump.begin(), firstDump.begin() + 100);
    const struct {
        const char* what;
        Bytes file;
        size_t dumps;
        std::string leftOut;
    } kept[] = {
        {"cut by a status byte", cut + Bytes{0x90} + secondDump, 1,
         "The SysEx message at offset 0 is cut off by the status byte 90 at offset 100 and was left out."},
        {"cut by the end of the file", firstDump + cut, 1,
         fmt::format("The SysEx message at offset {} ends before its F7 terminator and was left out.",
                     firstDump.size())},
        {"cut by the next message", cut + secondDump, 1,
         "The SysEx message at offset 0 is cut off by the next one at offset 100 and was left out."},
    };
    for (const auto& c : kept) {
        const auto decoded = Codec::decodeFile(c.file, "syx");
        EXPECT_EQ(decoded.dumps.size(), c.dumps) << c.what;
        EXPECT_EQ(decoded.leftOut, std::vector<std::string>{c.leftOut}) << c.what;
    }
    // Nothing complete: a file that only ends early says so; a dump broken inside says it is damaged.
    EXPECT_EQ(failureText([&] { Codec::decode(cut, "syx"); }), "The file ends before a SysEx F7 terminator.");
    Bytes broken = firstDump;
    broken[200] = 0x90;
    EXPECT_EQ(failureText([&] { Codec::decode(broken, "syx"); }),
              "The file's SysEx is damaged: The SysEx message at offset 0 is cut off by the status byte 90 at offset "
              "200 and was left out.");
    EXPECT_EQ(failureText([&] { Codec::decode(ascii("no sysex here"), "syx"); }),
              "No PCM 90/91 Single Effect or Effect Bank Dump was found.");
    const Bytes configuration = Bytes{0xF0, 0x06, 0x11, 0x00, 0x00} + Bytes(169, 0) + Bytes{0xF7};
    EXPECT_EQ(failureText([&] { Codec::decode(configuration, "syx"); }),
              "No PCM 90/91 Single Effect or Effect Bank Dump was found.");
}

TEST(PCMDumpFileCodec, ADamagedDumpIsNamedByItsPlaceAmongTheDumps)
{
    Bytes damaged = secondDump;
    const uint8_t checksum = damaged[2343];
    damaged[2343] = uint8_t((checksum + 1) & 0x7F);
    const Bytes other{0xF0, 0x06, 0x11, 0x00, 0x15, 0x00, 0x01, 0xF7}; // a PCM message, but not a dump
    const auto error = errorOf<PCMDumpFileError>([&] { Codec::decode(firstDump + other + damaged, "syx"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error,
              PCMDumpFileError::invalidDump(
                  1, fmt::format("Checksum mismatch: expected {:02X}, received {:02X}.", checksum, damaged[2343])));
    EXPECT_EQ(std::string(error->what()).rfind("PCM dump 2 is damaged or unsupported: Checksum mismatch", 0), 0u);
}

TEST(PCMDumpFileCodec, EffectBanksAndNames)
{
    Bytes block{2};
    block = block + Bytes(7 + 55, ' ');
    const Bytes nibbles = SysEx::nibbles(PCMEffectCodec::encode(PCMEffect::emptyRegister()));
    for (int e = 0; e < 50; ++e)
        block = block + nibbles + Bytes{SysEx::additiveChecksum(nibbles)};
    Bytes labelled = block;
    labelled[0] = 9;
    std::copy_n("Mine", 4, labelled.begin() + 1);
    const Bytes twoBanks = Bytes{0xF0, 0x06, 0x11, 0x00, 0x01} + block + labelled + Bytes{0xF7};

    const auto dumps = Codec::decode(twoBanks + firstDump, "syx");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0].name(), "Effect Bank 2");
    EXPECT_EQ(dumps[0].location(), "Bank 2 \u00b7 50 programs");
    EXPECT_EQ(dumps[1].name(), "Mine");
    EXPECT_EQ(std::get<PCMEffectBankDump>(dumps[1].dump).effects.size(), 50u);

    PCMImportedDump unnamed;
    unnamed.dump = PCMSingleEffectDump{{}, 1, 2, PCMEffect::emptyRegister()};
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_EQ(unnamed.location(), "Bank 1 \u00b7 Program 2");
}

TEST(PCMDumpFileCodec, ExportsTheEffectAsACurrentEditBufferDump)
{
    const Bytes file = Codec::exportSingleEffect(named("Export"), PCMProductID::pcm90, 7);
    EXPECT_EQ(file, SysEx::singleEffectDump(named("Export"), 7, PCMProductID::pcm90, 127, 127));
    const auto dumps = Codec::decode(file, "syx");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].location(), "Current Edit Buffer");
    EXPECT_EQ(std::get<PCMSingleEffectDump>(dumps[0].dump).effect, named("Export"));
    EXPECT_EQ(errorOf([] { Codec::exportSingleEffect(sampleEffect(), PCMProductID::pcm91, 128); }),
              PCMProtocolError::invalidRange("device ID", 128, 0, 127));
}

// --- Standard MIDI Files --------------------------------------------------------------------------

Bytes bigEndian(uint32_t value, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

Bytes variableLength(uint32_t value)
{
    Bytes out{uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

Bytes chunk(const char* tag, const Bytes& data)
{
    return ascii(tag) + bigEndian(uint32_t(data.size()), 4) + data;
}

Bytes midiFile(const std::vector<Bytes>& tracks, int format = 1, int declaredTracks = -1)
{
    Bytes file = chunk("MThd", bigEndian(uint32_t(format), 2) +
                                   bigEndian(uint32_t(declaredTracks < 0 ? tracks.size() : declaredTracks), 2) +
                                   bigEndian(480, 2));
    for (const auto& track : tracks)
        file = file + chunk("MTrk", track);
    return file;
}

// A SysEx event after a zero delta: the status, the length, the data.
Bytes sysExEvent(uint8_t status, const Bytes& data)
{
    return Bytes{0x00, status} + variableLength(uint32_t(data.size())) + data;
}

const Bytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};

TEST(PCMDumpFileCodec, StandardMIDIFileEvents)
{
    const Bytes body(firstDump.begin() + 1, firstDump.end());         // the event data leaves out the F0
    const Bytes track = Bytes{0x00, 0xFF, 0x03, 0x04} + ascii("Name") // meta: track name
                        + Bytes{0x00, 0x90, 0x40, 0x7F}               // note on
                        + Bytes{0x81, 0x00, 0x40, 0x00}               // running status, two-byte delta
                        + Bytes{0x00, 0xC0, 0x05, 0x00, 0x07}         // program change, then running status
                        + Bytes{0x00, 0xF2, 0x01, 0x02, 0x00, 0xF6, 0x00, 0xF1, 0x05, 0x00, 0xFE} +
                        sysExEvent(0xF0, body) + endOfTrack;
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(midiFile({track}, 0)), Messages{firstDump});

    // Split over a continuation packet, in the second track of a type 1 file.
    const size_t cut = 1000;
    const Bytes split = sysExEvent(0xF0, Bytes(body.begin(), body.begin() + cut)) + Bytes{0x00, 0xB0, 0x07, 0x64} +
                        sysExEvent(0xF7, Bytes(body.begin() + cut, body.end()));
    const Bytes escaped = sysExEvent(0xF7, secondDump) + sysExEvent(0xF7, Bytes{0x01, 0x02}); // the latter is dropped
    const Bytes file = midiFile({endOfTrack, split + endOfTrack, escaped});
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(file), (Messages{firstDump, secondDump}));
    const auto dumps = Codec::decode(file, "midi");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1].name(), "Second");

    // Bytes after the last counted track and header bytes beyond the sixth are ignored.
    Bytes longHeader = chunk("MThd", Bytes{0, 0, 0, 1, 0, 96, 0xAA, 0xBB}) + chunk("MTrk", sysExEvent(0xF0, body));
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(longHeader + ascii("trailing junk")), Messages{firstDump});
}

TEST(PCMDumpFileCodec, StandardMIDIFilesAsOtherProgramsWriteThem)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    const Bytes header = chunk("MThd", Bytes{0, 1, 0, 2, 0, 96});
    const Bytes twelveBytes = chunk("XFIH", Bytes{'s', 'e', 'q', ' ', 'i', 'n', 'f', 'o', 0, 1, 2, 3});
    // Notes in running status across a text meta event and across the dump itself.
    const Bytes notes = Bytes{0x00, 0x90, 0x40, 0x7F, 0x00, 0xFF, 0x01, 0x04} + ascii("Verb") +
                        Bytes{0x10, 0x40, 0x00} + dumpEvent + Bytes{0x10, 0x43, 0x7F, 0x10, 0x43, 0x00} + endOfTrack;

    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"an unknown 12-byte chunk before the tracks",
         header + twelveBytes + chunk("MTrk", endOfTrack) + chunk("MTrk", dumpEvent)},
        {"unknown chunks between and after the tracks",
         header + chunk("MTrk", endOfTrack) + twelveBytes + chunk("XFKM", {}) + chunk("MTrk", dumpEvent) + twelveBytes},
        {"running status across meta and SysEx events", header + chunk("MTrk", endOfTrack) + chunk("MTrk", notes)},
    };
    for (const auto& c : cases) {
        const auto dumps = [&] {
            try {
                return Codec::decode(c.file, "mid");
            } catch (const PCMDumpFileError& e) {
                ADD_FAILURE() << c.what << ": " << e.what();
                return std::vector<PCMImportedDump>{};
            }
        }();
        ASSERT_EQ(dumps.size(), 1u) << c.what;
        EXPECT_EQ(dumps[0].name(), "First") << c.what;
    }
}

// A SysEx message left without its F7 costs only itself: the dumps after it are read.
TEST(PCMDumpFileCodec, StandardMIDIFilesKeepEveryCompleteDumpAroundACutMessage)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    const Bytes unfinished = sysExEvent(0xF0, Bytes{0x06, 0x11});
    // The header is 14 bytes and a track's data starts 8 bytes after its chunk.
    const auto interrupted = Codec::decodeFile(midiFile({unfinished + dumpEvent + endOfTrack}), "mid");
    ASSERT_EQ(interrupted.dumps.size(), 1u);
    EXPECT_EQ(interrupted.dumps[0].name(), "First");
    EXPECT_EQ(interrupted.leftOut, std::vector<std::string>{"The SysEx message at offset 23 of track 1 is cut off by "
                                                            "the next one and was left out."});
    const auto atTheEnd = Codec::decodeFile(midiFile({unfinished, dumpEvent}), "mid");
    ASSERT_EQ(atTheEnd.dumps.size(), 1u);
    EXPECT_EQ(atTheEnd.leftOut, std::vector<std::string>{"The SysEx message at offset 23 of track 1 ends before its "
                                                         "F7 terminator and was left out."});
}

TEST(PCMDumpFileCodec, StandardMIDIFileFailures)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    Bytes shortHeader = chunk("MThd", Bytes{0, 0, 0, 1, 0});
    shortHeader.push_back(0);
    Bytes wrapping = midiFile({dumpEvent});
    std::fill_n(wrapping.begin() + 18, 4, 0xFF); // a track length of 4 GiB
    Bytes thirteen = midiFile({});
    thirteen.pop_back();
    Bytes hugeHeader = midiFile({dumpEvent});
    std::fill_n(hugeHeader.begin() + 4, 4, 0xFF);

    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    };
    const Case cases[] = {
        {"13 bytes", thirteen, "The file is not a valid Standard MIDI File (MThd is missing or damaged)."},
        {"wrong tag", ascii("RIFF") + Bytes(20, 0),
         "The file is not a valid Standard MIDI File (MThd is missing or damaged)."},
        {"header length 5", shortHeader + Bytes(10, 0),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"header past the end", hugeHeader, "The Standard MIDI File ends in the middle of a track or event."},
        {"no tracks", midiFile({}, 1, 0), "No PCM 90/91 Single Effect or Effect Bank Dump was found."},
        {"two tracks counted, one there", midiFile({dumpEvent}, 1, 2),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"only an unknown chunk where a track should be",
         chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + chunk("XFIH", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"a chunk type that is not text", chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + Bytes{0x00, 0x9F, 'r', 'k'} +
                                              bigEndian(4, 4) + Bytes(4, 0) + chunk("MTrk", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"unknown chunk longer than the file", chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + ascii("XFIH") +
                                                   bigEndian(0xFFFFFFF0, 4) + chunk("MTrk", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"track length past the end", wrapping, "The Standard MIDI File ends in the middle of a track or event."},
        {"data byte first", midiFile({Bytes{0x00, 0x40, 0x7F}}),
         "The Standard MIDI File contains an invalid MIDI event: running status has no preceding channel status."},
        {"running status after a system common message",
         midiFile({Bytes{0x00, 0x90, 0x40, 0x7F, 0x00, 0xF3, 0x01, 0x00, 0x40, 0x00}}),
         "The Standard MIDI File contains an invalid MIDI event: running status has no preceding channel status."},
        {"five-byte delta", midiFile({Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0xFE}}),
         "The Standard MIDI File contains an invalid MIDI event: variable-length value exceeds four bytes."},
        {"five-byte length", midiFile({Bytes{0x00, 0xF0, 0x81, 0x81, 0x81, 0x81, 0x01}}),
         "The Standard MIDI File contains an invalid MIDI event: variable-length value exceeds four bytes."},
        {"status F4", midiFile({Bytes{0x00, 0xF4}}),
         "The Standard MIDI File contains an invalid MIDI event: status F4."},
        {"status F5", midiFile({Bytes{0x00, 0xF5}}),
         "The Standard MIDI File contains an invalid MIDI event: status F5."},
        {"delta without status", midiFile({dumpEvent + Bytes{0x00}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"delta cut short", midiFile({dumpEvent + Bytes{0x81}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"channel message cut short", midiFile({dumpEvent + Bytes{0x00, 0x90, 0x40}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"meta without type", midiFile({dumpEvent + Bytes{0x00, 0xFF}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"meta longer than the track", midiFile({dumpEvent + Bytes{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"sysex longer than the track", midiFile({Bytes{0x00, 0xF0, 0x10, 0x06}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"unfinished at the end of the only track", midiFile({sysExEvent(0xF0, Bytes{0x06, 0x11})}),
         "The file ends before a SysEx F7 terminator."},
        {"F0 while a message is pending, and nothing complete",
         midiFile({sysExEvent(0xF0, Bytes{0x06}) + sysExEvent(0xF0, Bytes{0x06, 0x11}) + endOfTrack}),
         "A SysEx message in the Standard MIDI File is cut off: the next one starts before its F7 terminator."},
        {"no SysEx at all", midiFile({endOfTrack}), "No PCM 90/91 Single Effect or Effect Bank Dump was found."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureText([&] { Codec::decode(c.file, "mid"); }), c.text) << c.what;
}

} // namespace
} // namespace ostrel
