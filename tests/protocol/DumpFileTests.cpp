/*
 * Checks how dump files are read and written: raw SysEx and Standard MIDI Files go through
 * Codec::decodeFile or Codec::decode, and the results are compared with dumps built by
 * SysEx::singleEffectDump. Two outcomes are kept apart. A file with at least one readable dump
 * returns its dumps plus leftOut, one sentence per damaged place, while a file with none throws
 * PCMDumpFileError with a text for the user. The tests compare these sentences word for word,
 * offsets included, so a change in wording or in what an offset points at shows up here. The dumps
 * at namespace scope are shared by the tests and never changed; tests that need damage copy them
 * first.
 */
#include "ProtocolTestSupport.h"

#include "files/RecordedMIDIFile.h"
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
using testsupport::bigEndian;
using testsupport::chunk;
using testsupport::endOfTrack;
using testsupport::midiFile;
using testsupport::sysExEvent;
using testsupport::operator+;

// The bytes are the characters alone, with no terminating zero, so the results can be joined with
// + without shifting the offsets that the tests compute.
Bytes ascii(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Only the name differs from sampleEffect(), so a test can tell dumps apart by name and still
// compare whole effects for equality.
PCMEffect named(std::string name)
{
    PCMEffect effect = sampleEffect();
    effect.name = std::move(name);
    return effect;
}

// The last two arguments are bank and program. 127 and 127 address the edit buffer, which
// location() shows as "Current Edit Buffer"; the other two dumps name real places, bank 0 program
// 5 and bank 1 program 2. The second also differs in product and device ID, so a mix-up between
// dumps is visible in the header too.
const Bytes firstDump = SysEx::singleEffectDump(named("First"), 0, PCMProductID::pcm91, 127, 127);
const Bytes secondDump = SysEx::singleEffectDump(named("Second"), 3, PCMProductID::pcm90, 0, 5);
const Bytes thirdDump = SysEx::singleEffectDump(named("Third"), 0, PCMProductID::pcm91, 1, 2);

// Turns the outcome of a call into one string, so a call that unexpectedly succeeds shows up as
// "(no error)" in the comparison instead of needing a separate check. The text is copied into the
// returned string before the error object goes away.
template <typename F> std::string failureText(F&& f)
{
    const auto error = errorOf<PCMDumpFileError>(f);
    return error ? error->what() : "(no error)";
}

// For tables of cases that should all decode: an exception becomes a recorded failure carrying the
// case's name, and the empty result then fails the caller's own check on the dumps instead of
// ending the test with an uncaught exception.
Codec::DecodedDumpFile decodedOrFailure(const Bytes& file, std::string_view extension, const char* what)
{
    try {
        return Codec::decodeFile(file, extension);
    } catch (const PCMDumpFileError& e) {
        ADD_FAILURE() << what << ": " << e.what();
        return {};
    }
}

TEST(PCMDumpFileError, DescriptionsAreTheUsersTexts)
{
    // Each row pairs an error built directly by its factory with its full sentence, so the wording
    // is checked without the codec. The index given to invalidDump counts from 0 and the text from
    // 1: index 1 reads "PCM dump 2".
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
        {PCMDumpFileError::damagedSysEx(
             "The SysEx message at offset 0 ends before its F7 terminator and was left out."),
         "The file's SysEx is damaged: The SysEx message at offset 0 ends before its F7 terminator and was left out."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.text);
    // Equality must take in the index as well as the reason, because a later test compares whole
    // errors to prove which dump was blamed.
    EXPECT_FALSE(PCMDumpFileError::invalidDump(0, "x") == PCMDumpFileError::invalidDump(1, "x"));
}

TEST(PCMDumpFileCodec, ChoosesTheReaderByExtension)
{
    // Emptiness is tested before the extension, so an empty .txt file is reported as empty and not
    // as unsupported.
    EXPECT_EQ(failureText([] { Codec::decode(Bytes{}, "txt"); }), "The selected file is empty.");
    EXPECT_EQ(failureText([] { Codec::decode(Bytes{}, "syx"); }), "The selected file is empty.");
    // The extension is lower-cased for the message as well as for the choice of reader: "TXT"
    // comes back as ".txt". With no extension at all, only the dot is left in the sentence.
    EXPECT_EQ(failureText([&] { Codec::decode(firstDump, "TXT"); }),
              "Unsupported dump file type .txt. Choose .syx or .mid.");
    EXPECT_EQ(failureText([&] { Codec::decode(firstDump, ""); }), "Unsupported dump file type .. Choose .syx or .mid.");
    EXPECT_EQ(Codec::decode(firstDump, "SYX").size(), 1u);
    // Both spellings must reach the MIDI reader in any case. The proof is its own complaint: the
    // raw dump starts with F0 where that reader needs MThd.
    for (const char* midi : {"Mid", "MIDI"})
        EXPECT_EQ(failureText([&] { Codec::decode(firstDump, midi); }),
                  "The file is not a valid Standard MIDI File (MThd is missing or damaged).");
}

TEST(PCMDumpFileCodec, RawSysExFiles)
{
    // A complete SysEx message that is not a PCM one. rawSysExMessages still returns it, since it
    // only splits the file into messages; decode drops it without an entry or an error.
    const Bytes foreign{0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    // Text before, between and after the messages stands for bytes outside any F0 to F7 span,
    // which the reader has to step over.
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
    // The cut copy holds bytes 0 to 99 of the first dump, so whatever follows it sits at offset
    // 100. Each row keeps one whole dump beside the cut one, and the sentence names what ended the
    // message: a status byte, the end of the file or the next F0.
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
    // Past twenty, broken messages are only counted.
    Bytes manyBroken;
    // Each broken message is two bytes long, so number i starts at offset 2 * i and is ended by
    // the F0 of the next one; the last is ended by the F0 of the first dump. Entry 19 therefore
    // starts at 38 and is cut off at 40.
    for (int i = 0; i < 25; ++i)
        manyBroken = manyBroken + Bytes{0xF0, 0x01};
    const auto counted = Codec::decodeFile(manyBroken + firstDump, "syx");
    // Twenty sentences plus one closing line that counts the rest: 25 - 20 = 5.
    ASSERT_EQ(counted.leftOut.size(), 21u);
    EXPECT_EQ(counted.leftOut[19],
              "The SysEx message at offset 38 is cut off by the next one at offset 40 and was left out.");
    EXPECT_EQ(counted.leftOut[20], "5 more damaged places are not listed.");
    // Nothing complete: a file that only ends early says so; a dump broken inside says it is damaged.
    EXPECT_EQ(failureText([&] { Codec::decode(cut, "syx"); }), "The file ends before a SysEx F7 terminator.");
    // The same dump with a status byte in its middle, and nothing else in the file. The data after
    // that byte, up to the old F7, belongs to no message, so no dump is left and the error carries
    // the sentence that leftOut would have held.
    Bytes broken = firstDump;
    broken[200] = 0x90;
    EXPECT_EQ(failureText([&] { Codec::decode(broken, "syx"); }),
              "The file's SysEx is damaged: The SysEx message at offset 0 is cut off by the status byte 90 at offset "
              "200 and was left out.");
    EXPECT_EQ(failureText([&] { Codec::decode(ascii("no sysex here"), "syx"); }),
              "No PCM 90/91 Single Effect or Effect Bank Dump was found.");
    // A complete message that starts with the same 06 11 as the bank dump below but is not an
    // effect dump. Nothing is damaged, so the file fails for having no dumps and not as damaged
    // SysEx.
    const Bytes configuration = Bytes{0xF0, 0x06, 0x11, 0x00, 0x00} + Bytes(169, 0) + Bytes{0xF7};
    EXPECT_EQ(failureText([&] { Codec::decode(configuration, "syx"); }),
              "No PCM 90/91 Single Effect or Effect Bank Dump was found.");
}

TEST(PCMDumpFileCodec, EffectBanksAndNames)
{
    // One bank in a bank dump: the bank number, 62 bytes of text left blank here, then 50 effects.
    // Each effect is its nibbles followed by a checksum over those nibbles alone.
    Bytes block{2};
    block = block + Bytes(7 + 55, ' ');
    const Bytes nibbles = SysEx::nibbles(PCMEffectCodec::encode(PCMEffect::emptyRegister()));
    for (int e = 0; e < 50; ++e)
        block = block + nibbles + Bytes{SysEx::additiveChecksum(nibbles)};
    // The second bank gets another number and a name. The text starts right after the number, at
    // index 1, and the blanks behind "Mine" must not show up in name().
    Bytes labelled = block;
    labelled[0] = 9;
    std::copy_n("Mine", 4, labelled.begin() + 1);
    // Both banks travel in one message, between a single F0 and F7. Decoding gives one entry per
    // bank, so with the single dump after it the file yields three.
    const Bytes twoBanks = Bytes{0xF0, 0x06, 0x11, 0x00, 0x01} + block + labelled + Bytes{0xF7};

    const auto dumps = Codec::decode(twoBanks + firstDump, "syx");
    ASSERT_EQ(dumps.size(), 3u);
    // A blank name falls back to one made from the bank number.
    EXPECT_EQ(dumps[0].name(), "Effect Bank 2");
    EXPECT_EQ(dumps[0].location(), "Bank 2 \u00b7 50 programs");
    EXPECT_EQ(dumps[1].name(), "Mine");
    EXPECT_EQ(std::get<PCMEffectBankDump>(dumps[1].dump).effects.size(), 50u);

    // Built by hand, without the codec. A single effect without a name stays unnamed, unlike a
    // bank, and its location comes from the bank and program fields 1 and 2.
    PCMImportedDump unnamed;
    unnamed.dump = PCMSingleEffectDump{{}, 1, 2, PCMEffect::emptyRegister()};
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_EQ(unnamed.location(), "Bank 1 \u00b7 Program 2");
}

TEST(PCMDumpFileCodec, ExportsTheEffectAsACurrentEditBufferDump)
{
    // The export has to equal a dump addressed to 127 and 127, and device ID 7 must reach it
    // unchanged. Decoding it again then closes the round trip.
    const Bytes file = Codec::exportSingleEffect(named("Export"), PCMProductID::pcm90, 7);
    EXPECT_EQ(file, SysEx::singleEffectDump(named("Export"), 7, PCMProductID::pcm90, 127, 127));
    const auto dumps = Codec::decode(file, "syx");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].location(), "Current Edit Buffer");
    EXPECT_EQ(std::get<PCMSingleEffectDump>(dumps[0].dump).effect, named("Export"));
    // 128 is one past the largest value a seven-bit SysEx data byte can hold. The refusal is a
    // PCMProtocolError, not the PCMDumpFileError used for files that cannot be read.
    EXPECT_EQ(errorOf([] { Codec::exportSingleEffect(sampleEffect(), PCMProductID::pcm91, 128); }),
              PCMProtocolError::invalidRange("device ID", 128, 0, 127));
}

// --- Standard MIDI Files --------------------------------------------------------------------------

TEST(PCMDumpFileCodec, StandardMIDIFileEvents)
{
    const Bytes body(firstDump.begin() + 1, firstDump.end());         // the event data leaves out the F0
    // The reader has to know the length of every event to reach the dump behind them. The delta 81
    // 00 is 128 ticks, the pair 40 00 reuses status 90, and the program change takes one data
    // byte, as does the 07 that repeats it. Then F2 takes two data bytes, F6 none, F1 one and FE
    // none. One wrong length would make a data byte look like a delta or a status.
    const Bytes track = Bytes{0x00, 0xFF, 0x03, 0x04} + ascii("Name") // meta: track name
                        + Bytes{0x00, 0x90, 0x40, 0x7F}               // note on
                        + Bytes{0x81, 0x00, 0x40, 0x00}               // running status, two-byte delta
                        + Bytes{0x00, 0xC0, 0x05, 0x00, 0x07}         // program change, then running status
                        + Bytes{0x00, 0xF2, 0x01, 0x02, 0x00, 0xF6, 0x00, 0xF1, 0x05, 0x00, 0xFE} +
                        sysExEvent(0xF0, body) + endOfTrack;
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(midiFile({track}, 0)), Messages{firstDump});

    // Split over a continuation packet, in the second track of a type 1 file.
    const size_t cut = 1000;
    // The first packet holds 1000 bytes without an F7, which leaves the message pending. The
    // controller event in between must not end it; the F7 event then appends the rest, and the
    // result equals the dump as it was sent.
    const Bytes split = sysExEvent(0xF0, Bytes(body.begin(), body.begin() + cut)) + Bytes{0x00, 0xB0, 0x07, 0x64} +
                        sysExEvent(0xF7, Bytes(body.begin() + cut, body.end()));
    // With no message pending, an F7 event carries raw bytes. The first one holds a whole message
    // with its own F0 and is taken as it is; the second has no F0, so it starts nothing.
    const Bytes escaped = sysExEvent(0xF7, secondDump) + sysExEvent(0xF7, Bytes{0x01, 0x02}); // the latter is dropped
    const Bytes file = midiFile({endOfTrack, split + endOfTrack, escaped});
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(file), (Messages{firstDump, secondDump}));
    const auto dumps = Codec::decode(file, "midi");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1].name(), "Second");

    // Bytes after the last counted track and header bytes beyond the sixth are ignored.
    Bytes longHeader = chunk("MThd", Bytes{0, 0, 0, 1, 0, 96, 0xAA, 0xBB}) + chunk("MTrk", sysExEvent(0xF0, body));
    // The header says it is 8 bytes long and counts one track. The reader must use that length to
    // find the track, and stop after it instead of taking the text behind it for a damaged chunk.
    EXPECT_EQ(Codec::standardMIDIFileSysExMessages(longHeader + ascii("trailing junk")), Messages{firstDump});
}

TEST(PCMDumpFileCodec, StandardMIDIFilesAsOtherProgramsWriteThem)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    // Format 1 with two tracks counted. The dump sits in the second track, so a reader that let an
    // unknown chunk use up one of the two would stop too early.
    const Bytes header = chunk("MThd", Bytes{0, 1, 0, 2, 0, 96});
    const Bytes twelveBytes = chunk("XFIH", Bytes{'s', 'e', 'q', ' ', 'i', 'n', 'f', 'o', 0, 1, 2, 3});
    // Notes in running status across a text meta event and across the dump itself.
    const Bytes notes = Bytes{0x00, 0x90, 0x40, 0x7F, 0x00, 0xFF, 0x01, 0x04} + ascii("Verb") +
                        Bytes{0x10, 0x40, 0x00} + dumpEvent + Bytes{0x10, 0x43, 0x7F, 0x10, 0x43, 0x00} + endOfTrack;

    // In the notes, 40 00 after the text event and 43 7F after the dump both rely on status 90
    // from the start of the track. Meta and SysEx events therefore leave running status in force,
    // while a system common message clears it, as a case in StandardMIDIFileFailures shows.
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
        const auto dumps = decodedOrFailure(c.file, "mid", c.what).dumps;
        ASSERT_EQ(dumps.size(), 1u) << c.what;
        EXPECT_EQ(dumps[0].name(), "First") << c.what;
    }
}

// A SysEx message left without its F7 costs only itself: the dumps after it are read.
TEST(PCMDumpFileCodec, StandardMIDIFilesKeepEveryCompleteDumpAroundACutMessage)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    // Five bytes in the track: delta, F0, length and two data bytes. SysEx offsets point at the F0
    // and not at the delta before it: the track data starts at 22, this F0 is at 23, and the next
    // event starts at 27 with its F0 at 28.
    const Bytes unfinished = sysExEvent(0xF0, Bytes{0x06, 0x11});
    // The header is 14 bytes and a track's data starts 8 bytes after its chunk.
    const auto interrupted = Codec::decodeFile(midiFile({unfinished + dumpEvent + endOfTrack}), "mid");
    ASSERT_EQ(interrupted.dumps.size(), 1u);
    EXPECT_EQ(interrupted.dumps[0].name(), "First");
    EXPECT_EQ(interrupted.leftOut, std::vector<std::string>{"The SysEx message at offset 23 of track 1 is cut off by "
                                                            "the next one at offset 28 and was left out."});
    // Now the dump is in a second track. A pending message does not carry over into the next
    // track, so it is reported as unfinished and not as cut off.
    const auto atTheEnd = Codec::decodeFile(midiFile({unfinished, dumpEvent}), "mid");
    ASSERT_EQ(atTheEnd.dumps.size(), 1u);
    EXPECT_EQ(atTheEnd.leftOut, std::vector<std::string>{"The SysEx message at offset 23 of track 1 ends before its "
                                                         "F7 terminator and was left out."});
}

// A file cut or damaged after a dump keeps the dump and says where the damage is.
TEST(PCMDumpFileCodec, StandardMIDIFilesDamagedAfterADumpKeepIt)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    // The place right behind the dump, where the damaged event begins. The sentences for such
    // events point at the delta, unlike those for SysEx messages, which point at the F0.
    const size_t after = 22 + dumpEvent.size(); // the track's data starts at 22
    Bytes wrapping = midiFile({dumpEvent});
    // Bytes 18 to 21 are the track's length, behind the 14-byte header and the four letters MTrk.
    // In 32-bit arithmetic 22 + FFFFFFFF would wrap round to 21 and look like a place inside the
    // file.
    std::fill_n(wrapping.begin() + 18, 4, 0xFF); // a track length of 4 GiB
    const std::string cutEvent = fmt::format("Track 1 ends in the middle of the event at offset {}.", after);
    // Every row puts its damage behind a complete dump, so the file must decode and report exactly
    // one sentence. In the overlong meta event, 8F FF FF 7F is a well-formed four-byte length, but
    // it claims 33554431 bytes that the track does not have.
    const struct {
        const char* what;
        Bytes file;
        std::string leftOut;
    } cases[] = {
        {"two tracks counted, one there", midiFile({dumpEvent}, 1, 2),
         fmt::format("Track 2 is missing: the file ends or is damaged at offset {}.", after)},
        {"track length past the end", wrapping, fmt::format("The file ends at offset {}, inside track 1.", after)},
        {"delta without status", midiFile({dumpEvent + Bytes{0x00}}), cutEvent},
        {"delta cut short", midiFile({dumpEvent + Bytes{0x81}}), cutEvent},
        {"channel message cut short", midiFile({dumpEvent + Bytes{0x00, 0x90, 0x40}}), cutEvent},
        {"meta without type", midiFile({dumpEvent + Bytes{0x00, 0xFF}}), cutEvent},
        {"meta longer than the track", midiFile({dumpEvent + Bytes{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}}),
         cutEvent},
        {"status F4", midiFile({dumpEvent + Bytes{0x00, 0xF4} + endOfTrack}),
         fmt::format("Track 1 has an invalid MIDI event at offset {} (status F4); the rest of the track was not read.",
                     after)},
    };
    for (const auto& c : cases) {
        const auto decoded = decodedOrFailure(c.file, "mid", c.what);
        ASSERT_EQ(decoded.dumps.size(), 1u) << c.what;
        EXPECT_EQ(decoded.dumps[0].name(), "First") << c.what;
        EXPECT_EQ(decoded.leftOut, std::vector<std::string>{c.leftOut}) << c.what;
    }
}

TEST(PCMDumpFileCodec, StandardMIDIFileFailures)
{
    const Bytes dumpEvent = sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end()));
    // A header chunk of length 5 is 13 bytes, and the extra zero brings it to 14. That gets it
    // past the minimum size, so it fails on its length and not as a missing header.
    Bytes shortHeader = chunk("MThd", Bytes{0, 0, 0, 1, 0});
    shortHeader.push_back(0);
    // The header alone, less its last byte: one short of the 14 that a header needs.
    Bytes thirteen = midiFile({});
    thirteen.pop_back();
    Bytes hugeHeader = midiFile({dumpEvent});
    // Bytes 4 to 7 are the header chunk's own length, which now reaches far past the end of the
    // file.
    std::fill_n(hugeHeader.begin() + 4, 4, 0xFF);

    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    };
    // None of these files yields a dump, so each must throw. The unknown chunk of length FFFFFFF0
    // has its data at 22, and a 32-bit sum would wrap to 6, back inside the file. An unfinished
    // message with nothing behind it reads as a file that ends early; with more tracks or messages
    // behind it, it reads as damage with a place. There 27 is 22 + 4 bytes of the first event + 1
    // delta byte.
    const Case cases[] = {
        {"13 bytes", thirteen, "The file is not a valid Standard MIDI File (MThd is missing or damaged)."},
        {"wrong tag", ascii("RIFF") + Bytes(20, 0),
         "The file is not a valid Standard MIDI File (MThd is missing or damaged)."},
        {"header length 5", shortHeader + Bytes(10, 0),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"header past the end", hugeHeader, "The Standard MIDI File ends in the middle of a track or event."},
        {"no tracks", midiFile({}, 1, 0), "No PCM 90/91 Single Effect or Effect Bank Dump was found."},
        {"only an unknown chunk where a track should be",
         chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + chunk("XFIH", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"a chunk type that is not text",
         chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + Bytes{0x00, 0x9F, 'r', 'k'} + bigEndian(4, 4) + Bytes(4, 0) +
             chunk("MTrk", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"unknown chunk longer than the file",
         chunk("MThd", Bytes{0, 1, 0, 1, 0, 96}) + ascii("XFIH") + bigEndian(0xFFFFFFF0, 4) + chunk("MTrk", dumpEvent),
         "The Standard MIDI File ends in the middle of a track or event."},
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
        {"a note cut short", midiFile({Bytes{0x00, 0x90, 0x40}}),
         "The Standard MIDI File ends in the middle of a track or event."},
        {"sysex longer than the track", midiFile({Bytes{0x00, 0xF0, 0x10, 0x06}}),
         "The file ends before a SysEx F7 terminator."},
        {"unfinished at the end of the only track", midiFile({sysExEvent(0xF0, Bytes{0x06, 0x11})}),
         "The file ends before a SysEx F7 terminator."},
        {"the only dump unfinished at a track's end, with more of the file after it",
         midiFile({sysExEvent(0xF0, Bytes(firstDump.begin() + 1, firstDump.end() - 1)) + endOfTrack, endOfTrack}),
         "The file's SysEx is damaged: The SysEx message at offset 23 of track 1 ends before its F7 terminator and "
         "was left out."},
        {"F0 while a message is pending, and nothing complete",
         midiFile({sysExEvent(0xF0, Bytes{0x06}) + sysExEvent(0xF0, Bytes{0x06, 0x11}) + endOfTrack}),
         "The file's SysEx is damaged: The SysEx message at offset 23 of track 1 is cut off by the next one at offset "
         "27 and was left out."},
        {"no SysEx at all", midiFile({endOfTrack}), "No PCM 90/91 Single Effect or Effect Bank Dump was found."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureText([&] { Codec::decode(c.file, "mid"); }), c.text) << c.what;
}

std::vector<std::string> namesOf(const std::vector<PCMImportedDump>& dumps)
{
    std::vector<std::string> names;
    for (const auto& dump : dumps)
        names.push_back(dump.name());
    return names;
}

// Copies the dumps above, so it has to stay below them: objects at namespace scope in one source
// file are initialised in the order they are written.
const std::vector<std::pair<std::string, Bytes>> threeDumps{
    {"First", firstDump}, {"Second", secondDump}, {"Third", thirdDump}};

// The length of the track that the cut falls in, set to what is left of it, as a repair tool would.
void fitTrackLength(Bytes& file, const std::vector<size_t>& chunks)
{
    // Searches from the last chunk back to the first whose eight-byte head is wholly in the file,
    // which is the one the cut falls in. For a chunk at 14 in a file cut to 100 bytes, the new
    // length is 100 - 14 - 8 = 78, written big-endian to bytes 18 to 21.
    for (auto at = chunks.rbegin(); at != chunks.rend(); ++at) {
        if (*at + 8 <= file.size()) {
            const auto length = testsupport::bigEndian(uint32_t(file.size() - *at - 8), 4);
            std::copy(length.begin(), length.end(), file.begin() + long(*at + 4));
            return;
        }
        if (*at < file.size())
            return; // cut inside the chunk's head: nothing to fit
    }
}

TEST(PCMDumpFileCodec, AMIDIFileCutAnywhereKeepsEveryDumpCompletedBeforeTheCut)
{
    // Tries every cut, from an empty file to one byte short of the whole, for both formats and
    // with the track length either left as written or fitted to the cut. The uncut file comes
    // first, to show that all three dumps are found with nothing left out.
    for (const int format : {0, 1}) {
        const auto recorded = testsupport::recordedMIDIFile(format, threeDumps);
        const auto whole = Codec::decodeFile(recorded.bytes, "mid");
        EXPECT_EQ(namesOf(whole.dumps), (std::vector<std::string>{"First", "Second", "Third"}));
        EXPECT_TRUE(whole.leftOut.empty());
        for (const bool fitted : {false, true}) {
            for (size_t size = 0; size < recorded.bytes.size(); ++size) {
                Bytes cut(recorded.bytes.begin(), recorded.bytes.begin() + long(size));
                if (fitted)
                    fitTrackLength(cut, recorded.chunks);
                std::vector<std::string> complete;
                std::optional<std::string> cutOne;
                // The expected result comes from the recorded positions alone. A dump is complete
                // if its end, one past its last byte, is within the cut. It is cut if at least its
                // first byte is there; a dump starting exactly at the cut has left no trace and is
                // not mentioned.
                for (const auto& dump : recorded.dumps) {
                    if (dump.end <= size)
                        complete.push_back(dump.name);
                    else if (dump.start < size)
                        cutOne = fmt::format("The SysEx message at offset {} of track {} ends before its F7 "
                                             "terminator and was left out.",
                                             dump.start, dump.track + 1);
                }
                const auto where = fmt::format("type {} cut to {} of {} bytes{}", format, size, recorded.bytes.size(),
                                               fitted ? ", its track's length fitted" : "");
                std::optional<Codec::DecodedDumpFile> decoded;
                try {
                    decoded = Codec::decodeFile(cut, "mid");
                } catch (const PCMDumpFileError&) {
                }
                // Throwing is right exactly when no dump is complete. Even a cut inside the header
                // or a chunk's head must otherwise return what came before it.
                if (complete.empty()) {
                    EXPECT_FALSE(decoded) << where << ": refused only when no dump is complete";
                } else if (!decoded) {
                    ADD_FAILURE() << where << ": refused with " << complete.size() << " complete dumps";
                } else {
                    EXPECT_EQ(namesOf(decoded->dumps), complete) << where;
                    if (cutOne) {
                        // Guards against front() on an empty vector, which would be undefined
                        // behaviour; an empty list shows up as a plain mismatch instead.
                        EXPECT_EQ(decoded->leftOut.empty() ? "" : decoded->leftOut.front(), *cutOne) << where;
                    }
                    // As written, the chunk claims more than is there: the cut is always told, once.
                    if (!fitted) {
                        EXPECT_EQ(decoded->leftOut.size(), 1u) << where;
                    }
                }
                // Stops at the first cut that fails, since neighbouring sizes would mostly repeat
                // the same message thousands of times.
                if (HasFailure())
                    return;
            }
        }
    }
}

// A dump that does not decode, or is cut by a status byte inside it, costs only itself: the dumps
// around it are read, and one sentence says which one was left out, where and why.
TEST(PCMDumpFileCodec, ADamagedDumpAmongGoodOnesIsLeftOutWithItsPlaceAndWhy)
{
    // Index of the checksum byte in a single effect dump. It covers the nibbles from index 7 up
    // to, but not including, this one.
    constexpr size_t checksumAt = 2343;
    Bytes statusInside = secondDump;
    statusInside[100] = 0x90;
    Bytes wrongChecksum = secondDump;
    // The mask keeps the altered value a data byte: 7F + 1 would be 80, a status byte, and would
    // cut the message instead of failing its checksum.
    wrongChecksum[checksumAt] = uint8_t((secondDump[checksumAt] + 1) & 0x7F);
    Bytes badNibble = secondDump;
    badNibble[200] = 0x1F;
    // The checksum is worked out again over the altered nibbles, so the dump fails for the nibble
    // 1F and not for its checksum.
    badNibble[checksumAt] = SysEx::additiveChecksum(std::span(badNibble).subspan(7, checksumAt - 7));
    const Bytes other{0xF0, 0x06, 0x11, 0x00, 0x15, 0x00, 0x01, 0xF7}; // a PCM message, but not a dump

    const struct {
        const char* what;
        Bytes damaged;
        std::string reason; // empty: cut by the status byte
    } cases[] = {
        {"a status byte inside", statusInside, ""},
        {"a wrong checksum", wrongChecksum,
         fmt::format("Checksum mismatch: expected {:02X}, received {:02X}.", secondDump[checksumAt],
                     wrongChecksum[checksumAt])},
        {"a nibble above 0F", badNibble, "Invalid nibble byte 1F."},
    };
    for (const auto& c : cases) {
        const auto recorded =
            testsupport::recordedMIDIFile(0, {{"First", firstDump}, {"Second", c.damaged}, {"Third", thirdDump}});
        // The same three dumps in both kinds of file. The raw one also has the other PCM message
        // in front of the damaged dump, yet the sentence still says "PCM dump 2", since only dumps
        // are counted.
        const struct {
            const char* extension;
            Bytes file;
            size_t start;
            std::string place;
        } files[] = {
            {"syx", firstDump + other + c.damaged + thirdDump, firstDump.size() + other.size(),
             fmt::format("offset {}", firstDump.size() + other.size())},
            {"mid", recorded.bytes, recorded.dumps[1].start,
             fmt::format("offset {} of track 1", recorded.dumps[1].start)},
        };
        for (const auto& f : files) {
            // Searched for instead of computed as start + 100, because in a MIDI file the event's
            // length stands between the F0 and the data and moves the byte further on. Only the
            // case without a reason uses the result.
            const auto statusAt =
                size_t(std::find(f.file.begin() + long(f.start), f.file.end(), 0x90) - f.file.begin());
            const auto sentence =
                c.reason.empty()
                    ? fmt::format(
                          "The SysEx message at {} is cut off by the status byte 90 at offset {} and was left out.",
                          f.place, statusAt)
                    : fmt::format("PCM dump 2, the SysEx message at {}, is damaged or unsupported and was left out: {}",
                                  f.place, c.reason);
            const auto decoded = decodedOrFailure(f.file, f.extension, c.what);
            EXPECT_EQ(namesOf(decoded.dumps), (std::vector<std::string>{"First", "Third"}))
                << c.what << " in ." << f.extension;
            EXPECT_EQ(decoded.leftOut, std::vector<std::string>{sentence}) << c.what << " in ." << f.extension;
        }
    }

    // When no dump decodes, the file fails on the first, counted among the dumps only.
    const auto expected = PCMDumpFileError::invalidDump(0, cases[1].reason);
    EXPECT_EQ(errorOf<PCMDumpFileError>([&] { Codec::decode(other + wrongChecksum + badNibble, "syx"); }), expected);
    const auto recorded = testsupport::recordedMIDIFile(1, {{"a", wrongChecksum}, {"b", badNibble}});
    EXPECT_EQ(errorOf<PCMDumpFileError>([&] { Codec::decode(recorded.bytes, "mid"); }), expected);
    // rfind with position 0 can only match at the start, so a result of 0 means the text begins
    // with this sentence.
    EXPECT_EQ(std::string(expected.what()).rfind("PCM dump 1 is damaged or unsupported: Checksum mismatch", 0), 0u);
}

} // namespace
} // namespace ostrel
