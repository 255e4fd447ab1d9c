/*
 * Checks how five kinds of document become JSON bytes and files, and what is refused on the way
 * back. Encoding stamps modifiedAt in the output from a clock and leaves the record alone;
 * decoding converts the JSON and applies the rules of that kind, such as schema version, factory
 * base or slot use. Failures arrive as DocumentError and are told apart by kind: unreadable or
 * ill-typed JSON gives jsonReader, a broken rule fileReadUnknown or, for snapshot sets,
 * fileReadCorrupt. Much of the damaged input is a good sample that was encoded, edited as JSON and
 * decoded again.
 */
#include "DocumentTestSupport.h"

#include "editor/documents/DocumentError.h"
#include "editor/documents/DocumentJSON.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/documents/OfflineProjectFileDocument.h"
#include "editor/documents/PresetFileDocument.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/documents/SnapshotSetFileDocument.h"

#include "platform/JsonNesting.h"

#include <fcntl.h>
#include <variant>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;
using Kind = DocumentError::Kind;
using nlohmann::json;

// Later than the times in the sample records built below, so a modifiedAt equal to it there must
// have come from the clock handed to the encoder.
const TimePoint writeTime = at(2026, 8, 31, 9, 30, 0);

// Runs f and returns the kind of the DocumentError it threw, or nullopt when it returned normally.
// Other exception types are not caught, so a raw JSON exception leaking out of a decoder fails the
// test instead of passing for a kind.
template <class F>
std::optional<Kind> errorKindOf(F&& f)
{
    try {
        f();
    } catch (const DocumentError& e) {
        return e.kind();
    }
    return std::nullopt;
}

PCM91Snapshot sampleBackup()
{
    PCM91Snapshot backup;
    backup.createdAt = at(2026, 1, 2, 3, 4, 5);
    backup.modifiedAt = backup.createdAt;
    backup.sourceProduct = PCMProductID::pcm90;
    backup.deviceID = 3;
    backup.midiChannel = 11;
    backup.currentEffect = sampleEffect("Current");
    backup.registerBanks = {sampleBank(9, 2), sampleBank(10, 1, "USER R1")};
    return backup;
}

PCM91OfflineProject sampleProject()
{
    PCM91OfflineProject project;
    project.createdAt = at(2026, 1, 2, 3, 4, 5);
    project.modifiedAt = project.createdAt;
    project.deviceID = 0;
    project.midiChannel = 1;
    project.currentEffect = sampleEffect("Offline");
    project.currentBaseFactoryBank = 2;
    project.currentBaseFactoryProgram = 49;
    project.registerBanks = {sampleBank(10, 3)};
    return project;
}

PCM91SnapshotSet sampleSet()
{
    PCM91SnapshotSet set;
    set.createdAt = at(2026, 1, 2, 3, 4, 5);
    set.modifiedAt = set.createdAt;
    set.name = "Mix A/B";
    // One snapshot at each end of the slot range 0 to 23, one on a factory bank and one on
    // register bank 10, so both base kinds go through the encoder.
    set.snapshots = {sampleSnapshot(0, 0, PCM91ComparisonSnapshotBaseKind::factory),
                     sampleSnapshot(23, 10, PCM91ComparisonSnapshotBaseKind::register_)};
    return set;
}

// The member names of an object in the order the written text lists them.
std::vector<std::string> writtenKeyOrder(const nlohmann::ordered_json& object)
{
    // ordered_json keeps members in the order of the text. Plain json sorts them by name while
    // parsing, which would hide a writer that does not sort.
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(DocumentJSON, WritesPrettyPrintedJSONWithEveryObjectsMembersSorted)
{
    const auto bytes = SnapshotSetFileDocument::encodeSet(sampleSet(), fixedClock(writeTime));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\n  \"createdAt\""), std::string::npos) << "one member per indented line";
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");

    const auto written = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(writtenKeyOrder(written),
              (std::vector<std::string>{"createdAt", "modifiedAt", "name", "schemaVersion", "snapshots"}));
    EXPECT_EQ(writtenKeyOrder(written["snapshots"][0]),
              (std::vector<std::string>{"baseFactoryBank", "baseFactoryName", "baseFactoryProgram", "baseKind",
                                        "createdAt", "effect", "id", "modifiedAt", "name", "slot", "sourceProduct"}));
    const auto effectKeys = writtenKeyOrder(written["snapshots"][0]["effect"]);
    EXPECT_TRUE(std::is_sorted(effectKeys.begin(), effectKeys.end()));
    // The enumerator ends in an underscore because register is a C++ keyword; the file holds the
    // plain word.
    EXPECT_EQ(written["snapshots"][1]["baseKind"], "register");
    EXPECT_EQ(written["snapshots"][0]["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST(DocumentJSON, StampsModifiedAtInTheOutputOnly)
{
    PCM91NativePreset preset = sampleNativePreset("Big Hall");
    // Gives createdAt a fraction that the written form does not hold: 20:00:00.750 is written as
    // 20:00:00, cut and not rounded up to 20:00:01.
    preset.createdAt = at(2025, 12, 24, 20, 0, 0) + std::chrono::milliseconds(750);
    const PCM91NativePreset before = preset;

    const json written = jsonOf(NativePresetFileDocument::encodePreset(preset, fixedClock(writeTime)));

    EXPECT_EQ(preset, before);
    EXPECT_EQ(written["modifiedAt"], "2026-08-31T09:30:00Z");
    EXPECT_EQ(written["createdAt"], "2025-12-24T20:00:00Z");
    EXPECT_EQ(written["sourceProduct"], 17);
    EXPECT_EQ(written["schemaVersion"], 1);

    // Read back: the write time in modifiedAt, both times in whole seconds, so a createdAt with a
    // fraction does not come back equal.
    const PCM91NativePreset back = NativePresetFileDocument::decodePreset(NativePresetFileDocument::encodePreset(preset, fixedClock(writeTime)));
    EXPECT_EQ(back.modifiedAt, writeTime);
    EXPECT_EQ(back.createdAt, at(2025, 12, 24, 20, 0, 0));
    EXPECT_NE(back, preset);
    PCM91NativePreset expected = preset;
    expected.createdAt = at(2025, 12, 24, 20, 0, 0);
    expected.modifiedAt = writeTime;
    EXPECT_EQ(back, expected);
}

TEST(DocumentJSON, EveryDocumentReadsBackAsWritten)
{
    const auto clock = fixedClock(writeTime);
    // Encoding replaces modifiedAt with the clock's time, so the expected record is the original
    // with that one field changed. The parameter is a copy, which leaves the caller's record as it
    // was.
    auto stamped = [](auto record) {
        record.modifiedAt = writeTime;
        return record;
    };

    PCM91PresetDocument preset;
    preset.createdAt = at(2026, 2, 3, 4, 5, 6);
    preset.sourceProduct = PCMProductID::pcm90;
    preset.effect = sampleEffect("Offline");
    EXPECT_EQ(PresetFileDocument::decodePreset(PresetFileDocument::encodePreset(preset, clock)), stamped(preset));

    const auto native = sampleNativePreset("Vocal Plate", 8, 49);
    EXPECT_EQ(NativePresetFileDocument::decodePreset(NativePresetFileDocument::encodePreset(native, clock)), stamped(native));

    const auto set = sampleSet();
    EXPECT_EQ(SnapshotSetFileDocument::decodeSet(SnapshotSetFileDocument::encodeSet(set, clock)), stamped(set));

    const auto backup = sampleBackup();
    EXPECT_EQ(SnapshotFileDocument::decodeSnapshot(SnapshotFileDocument::encodeSnapshot(backup, clock)), stamped(backup));

    const auto project = sampleProject();
    EXPECT_EQ(OfflineProjectFileDocument::decodeProject(OfflineProjectFileDocument::encodeProject(project, clock)),
              stamped(project));
}

TEST(DocumentJSON, DatesFromYearOneToNineThousandNineHundredNinetyNineWriteBackUnchanged)
{
    // The first and last second of the year range, and a leap day in 1600, a century year that has
    // one because it is divisible by 400.
    for (const char* date : {"0001-01-01T00:00:00Z", "1600-02-29T12:00:00Z", "9999-12-31T23:59:59Z"}) {
        json document = jsonOf(SnapshotSetFileDocument::encodeSet(sampleSet(), fixedClock(writeTime)));
        document["createdAt"] = date;
        document["modifiedAt"] = date;
        for (auto& snapshot : document["snapshots"])
            snapshot["createdAt"] = snapshot["modifiedAt"] = date;
        const std::string text = document.dump();

        const auto set = SnapshotSetFileDocument::decodeSet(std::vector<uint8_t>(text.begin(), text.end()));
        // The clock is set to the same date because encoding stamps modifiedAt. With another time
        // the two JSON trees would differ in that member and could not be compared as a whole.
        const json written = jsonOf(SnapshotSetFileDocument::encodeSet(set, fixedClock(*parseISO8601(date))));
        EXPECT_EQ(written, document) << date;
    }
}

TEST(DocumentJSON, AbsentOptionalsAreLeftOutAndMissingOrNullReadsAsAbsent)
{
    PCM91Snapshot backup = sampleBackup();
    backup.currentEffect.reset();
    const json writtenBackup = jsonOf(SnapshotFileDocument::encodeSnapshot(backup, fixedClock(writeTime)));
    EXPECT_FALSE(writtenBackup.contains("currentEffect"));
    EXPECT_FALSE(SnapshotFileDocument::decodeSnapshot(bytesOf(writtenBackup)).currentEffect);

    PCM91OfflineProject project = sampleProject();
    project.currentEffect.reset();
    project.currentBaseFactoryBank.reset();
    project.currentBaseFactoryProgram.reset();
    json writtenProject = jsonOf(OfflineProjectFileDocument::encodeProject(project, fixedClock(writeTime)));
    for (const char* key : {"currentEffect", "currentBaseFactoryBank", "currentBaseFactoryProgram"})
        EXPECT_FALSE(writtenProject.contains(key)) << key;
    // The encoder leaves an absent member out, so a null has to be put in by hand to show that the
    // reader takes it as absent too.
    writtenProject["currentBaseFactoryBank"] = nullptr;
    writtenProject["currentEffect"] = nullptr;
    const auto readProject = OfflineProjectFileDocument::decodeProject(bytesOf(writtenProject));
    EXPECT_FALSE(readProject.currentBaseFactoryBank);
    EXPECT_FALSE(readProject.currentEffect);

    PCM91SnapshotSet set = sampleSet();
    set.snapshots[0].baseKind.reset();
    json writtenSet = jsonOf(SnapshotSetFileDocument::encodeSet(set, fixedClock(writeTime)));
    EXPECT_FALSE(writtenSet["snapshots"][0].contains("baseKind"));
    // Snapshot 0 now lacks the member and snapshot 1 has it as null. Both must read as having no
    // recorded kind, a state with a base rule of its own.
    writtenSet["snapshots"][1]["baseKind"] = nullptr;
    const auto readSet = SnapshotSetFileDocument::decodeSet(bytesOf(writtenSet));
    EXPECT_FALSE(readSet.snapshots[0].baseKind);
    EXPECT_FALSE(readSet.snapshots[1].baseKind);
}

TEST(DocumentJSON, MembersOfALaterVersionAreIgnored)
{
    json written = jsonOf(SnapshotFileDocument::encodeSnapshot(sampleBackup(), fixedClock(writeTime)));
    written["comment"] = "added by a later version";
    // Unknown members are ignored further down as well: this one sits inside a bank, not at the
    // top.
    written["registerBanks"][0]["colour"] = "blue";
    PCM91Snapshot expected = sampleBackup();
    expected.modifiedAt = writeTime;
    EXPECT_EQ(SnapshotFileDocument::decodeSnapshot(bytesOf(written)), expected);
}

TEST(DocumentJSON, DamagedDocumentsFailWithTheJSONReadersError)
{
    const json preset = jsonOf(NativePresetFileDocument::encodePreset(sampleNativePreset("A"), fixedClock(writeTime)));
    const json project = jsonOf(OfflineProjectFileDocument::encodeProject(sampleProject(), fixedClock(writeTime)));
    const json set = jsonOf(SnapshotSetFileDocument::encodeSet(sampleSet(), fixedClock(writeTime)));

    struct Case {
        const char* what;
        std::function<void()> read;
    };
    // Makes a reader for a good preset with one member changed. A discarded value means that the
    // member is removed, since null is itself one of the cases. The returned lambda holds copies
    // of the JSON and the value, so it can run after nativeWith has returned; key points at a
    // string literal, which lives on.
    auto nativeWith = [&](const char* key, json value) {
        return [=] {
            json j = preset;
            if (value.is_discarded())
                j.erase(key);
            else
                j[key] = value;
            NativePresetFileDocument::decodePreset(bytesOf(j));
        };
    };
    auto projectWith = [&](const char* key, json value) {
        return [=] {
            json j = project;
            j[key] = value;
            OfflineProjectFileDocument::decodeProject(bytesOf(j));
        };
    };
    // Damages only the first snapshot: one bad entry must fail the whole set.
    auto snapshotWith = [&](const char* key, json value) {
        return [=] {
            json j = set;
            j["snapshots"][0][key] = value;
            SnapshotSetFileDocument::decodeSet(bytesOf(j));
        };
    };
    // Values are checked by type and not converted: the text "1" and true are no bank numbers, 1.5
    // is no program. The range at this stage is that of a byte, so 256 and -1 fail here, while
    // bank 9 or program 50 get through and are refused by the base rule with another error kind.
    const Case cases[] = {
        {"not JSON", [] { NativePresetFileDocument::decodePreset(bytesOf(std::string("{\"name\": "))); }},
        {"not an object", [] { SnapshotFileDocument::decodeSnapshot(bytesOf(std::string("[1, 2]"))); }},
        {"empty", [] { PresetFileDocument::decodePreset({}); }},
        {"missing name", nativeWith("name", json(json::value_t::discarded))},
        {"missing effect", nativeWith("effect", json(json::value_t::discarded))},
        {"name is a number", nativeWith("name", 5)},
        {"bank is a string", nativeWith("baseFactoryBank", "1")},
        {"bank is a boolean", nativeWith("baseFactoryBank", true)},
        {"bank above a byte", nativeWith("baseFactoryBank", 256)},
        {"program below zero", nativeWith("baseFactoryProgram", -1)},
        {"program with a fraction", nativeWith("baseFactoryProgram", 1.5)},
        {"unknown product", nativeWith("sourceProduct", 9)},
        {"product as text", nativeWith("sourceProduct", "pcm91")},
        {"time with fraction", nativeWith("createdAt", "2026-03-07T18:04:55.250Z")},
        {"time without zone", nativeWith("modifiedAt", "2026-03-07T18:04:55")},
        {"time as number", nativeWith("createdAt", 0)},
        {"required member null", nativeWith("baseFactoryName", nullptr)},
        {"project base bank 300", projectWith("currentBaseFactoryBank", 300)},
        {"project device ID as text", projectWith("deviceID", "0")},
        {"banks not a list", projectWith("registerBanks", json::object())},
        {"base kind Factory", snapshotWith("baseKind", "Factory")},
        {"base kind number", snapshotWith("baseKind", 0)},
        {"malformed UUID", snapshotWith("id", "0F8FAD5B-D9CB-469F-A165")},
        {"slot as text", snapshotWith("slot", "3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorKindOf(c.read), Kind::jsonReader) << c.what;
}

TEST(DocumentJSON, AcceptsUUIDsInEitherCase)
{
    json j = jsonOf(SnapshotSetFileDocument::encodeSet(sampleSet(), fixedClock(writeTime)));
    // Only the first id is put in lower case; it must give the same UUID as the upper-case text
    // the encoder writes.
    j["snapshots"][0]["id"] = "0f8fad5b-d9cb-469f-a165-70867728950e";
    EXPECT_EQ(SnapshotSetFileDocument::decodeSet(bytesOf(j)).snapshots[0].id, sampleSet().snapshots[0].id);
}

TEST(DocumentJSON, OnlySchemaVersionOneIsRead)
{
    auto withVersion = [](std::vector<uint8_t> bytes, int version) {
        json j = jsonOf(bytes);
        j["schemaVersion"] = version;
        return bytesOf(j);
    };
    const auto clock = fixedClock(writeTime);
    PCM91PresetDocument preset;
    preset.effect = sampleEffect("P");
    for (int version : {0, 2}) {
        EXPECT_EQ(errorKindOf([&] { PresetFileDocument::decodePreset(withVersion(PresetFileDocument::encodePreset(preset, clock), version)); }),
                  Kind::fileReadUnknown);
        EXPECT_EQ(errorKindOf([&] { SnapshotFileDocument::decodeSnapshot(withVersion(SnapshotFileDocument::encodeSnapshot(sampleBackup(), clock), version)); }),
                  Kind::fileReadUnknown);
        EXPECT_EQ(errorKindOf([&] { OfflineProjectFileDocument::decodeProject(withVersion(OfflineProjectFileDocument::encodeProject(sampleProject(), clock), version)); }),
                  Kind::fileReadUnknown);
        EXPECT_EQ(errorKindOf([&] { NativePresetFileDocument::decodePreset(withVersion(NativePresetFileDocument::encodePreset(sampleNativePreset("N"), clock), version)); }),
                  Kind::fileReadUnknown);
        // Snapshot sets report a wrong version as fileReadCorrupt, the other four kinds as
        // fileReadUnknown. Sharing one version check between them would have to keep this
        // difference.
        EXPECT_EQ(errorKindOf([&] { SnapshotSetFileDocument::decodeSet(withVersion(SnapshotSetFileDocument::encodeSet(sampleSet(), clock), version)); }),
                  Kind::fileReadCorrupt);
    }
}

TEST(NativePresetFileDocument, RefusesABaseOutsideTheFactoryBanks)
{
    struct Case {
        uint8_t bank;
        uint8_t program;
        bool accepted;
    };
    // Factory banks run from 0 to 8 and programs from 0 to 49, so 8/49 is the last pair accepted,
    // and 9/0 and 0/50 lie just outside. Banks 9 and 10 can be the base of a comparison snapshot
    // but not of a native preset.
    const Case cases[] = {{8, 49, true}, {0, 0, true}, {9, 0, false}, {10, 3, false}, {0, 50, false}, {255, 255, false}};
    for (const auto& c : cases) {
        // Encoding makes no base check: bad pairs are written without an error, and the refusal
        // comes on reading.
        const auto bytes = NativePresetFileDocument::encodePreset(sampleNativePreset("N", c.bank, c.program), fixedClock(writeTime));
        const auto kind = errorKindOf([&] { NativePresetFileDocument::decodePreset(bytes); });
        EXPECT_EQ(kind, c.accepted ? std::nullopt : std::optional(Kind::fileReadUnknown))
            << int(c.bank) << "/" << int(c.program);
    }
}

TEST(SnapshotSetFileDocument, RefusesSlotsOutOfRangeOrUsedTwice)
{
    struct Case {
        std::vector<int64_t> slots;
        bool accepted;
    };
    // Slots run from 0 to 23 and each may be used once. An empty set is accepted, and {0, 5, 0}
    // shows that a repeat is found even when it does not follow its first use directly. The slot
    // type is signed, so -1 reaches the check as a negative number.
    const Case cases[] = {
        {{}, true}, {{0, 23}, true}, {{3}, true}, {{3, 3}, false}, {{24}, false}, {{-1}, false}, {{0, 5, 0}, false},
    };
    for (const auto& c : cases) {
        PCM91SnapshotSet set = sampleSet();
        set.snapshots.clear();
        for (int64_t slot : c.slots)
            set.snapshots.push_back(sampleSnapshot(slot));
        const auto bytes = SnapshotSetFileDocument::encodeSet(set, fixedClock(writeTime));
        const auto kind = errorKindOf([&] { SnapshotSetFileDocument::decodeSet(bytes); });
        EXPECT_EQ(kind, c.accepted ? std::nullopt : std::optional(Kind::fileReadCorrupt)) << ::testing::PrintToString(c.slots);
    }
}

TEST(PCM91ComparisonSnapshot, BaseRuleDependsOnTheRecordedKind)
{
    using K = PCM91ComparisonSnapshotBaseKind;
    struct Case {
        std::optional<K> kind;
        uint8_t bank;
        uint8_t program;
        bool valid;
    };
    // A base recorded as register needs a register bank, so 9 and 10 pass and 8 does not; one
    // recorded as factory needs 0 to 8. With no recorded kind either sort will do: 0 and 10 pass,
    // 11 does not. The program limit of 49 holds in the three cases.
    const Case cases[] = {
        {K::register_, 8, 0, false}, {K::register_, 9, 0, true},  {K::register_, 10, 49, true},
        {K::factory, 9, 0, false},   {K::factory, 8, 49, true},   {K::factory, 0, 0, true},
        {std::nullopt, 10, 0, true}, {std::nullopt, 11, 0, false}, {std::nullopt, 0, 49, true},
        {K::factory, 0, 50, false},  {K::register_, 9, 50, false}, {std::nullopt, 10, 50, false},
    };
    for (const auto& c : cases) {
        PCM91ComparisonSnapshot snapshot = sampleSnapshot(0, c.bank, c.kind);
        snapshot.baseFactoryProgram = c.program;
        EXPECT_EQ(snapshot.hasValidBase(), c.valid) << int(c.bank) << "/" << int(c.program);

        // A set holding the snapshot is refused for the same reason.
        PCM91SnapshotSet set;
        set.snapshots = {snapshot};
        const auto bytes = SnapshotSetFileDocument::encodeSet(set, fixedClock(writeTime));
        EXPECT_EQ(errorKindOf([&] { SnapshotSetFileDocument::decodeSet(bytes); }),
                  c.valid ? std::nullopt : std::optional(Kind::fileReadCorrupt));
    }
}

TEST(DocumentJSON, AFailedReadLeavesTheRecordItWasReadIntoAlone)
{
    PCM91ComparisonSnapshot snapshot = sampleSnapshot(7);
    const PCM91ComparisonSnapshot before = snapshot;
    json damaged = snapshot;
    damaged["sourceProduct"] = 99; // read after name and base, which would already differ
    damaged["name"] = "Changed";
    EXPECT_THROW(from_json(damaged, snapshot), nlohmann::json::exception);
    // Filling the fields in place would have left "Changed" in name by the time sourceProduct
    // failed. The record has to be replaced whole or not at all.
    EXPECT_EQ(snapshot, before);
}

TEST(DocumentJSON, TextThatIsNotUTF8FailsWithTheJSONWritersError)
{
    PCM91NativePreset preset = sampleNativePreset("N");
    // The byte 0xFF never occurs in UTF-8, and nlohmann's dump throws on such text by default. The
    // encoder reports that as a DocumentError, so the name is refused while there are only bytes
    // in memory and no file has been touched.
    preset.name = "Hall \xFF";
    EXPECT_EQ(errorKindOf([&] { NativePresetFileDocument::encodePreset(preset); }), Kind::jsonWriter);
}

TEST(DocumentFiles, BackupsReadUnderEitherExtensionOrAsPlainJSON)
{
    TemporaryFolder folder;
    const auto bytes = SnapshotFileDocument::encodeSnapshot(sampleBackup(), fixedClock(writeTime));
    // The same bytes go under three names, so equal results show that the extension does not
    // change how they are read.
    for (const char* name : {"Studio.pcm91backup", "Studio.pcm91snapshot", "Studio.json"})
        writeText(folder / name, std::string(bytes.begin(), bytes.end()));

    const auto reference = SnapshotFileDocument::read(folder / "Studio.pcm91backup");
    EXPECT_EQ(SnapshotFileDocument::read(folder / "Studio.pcm91snapshot"), reference);
    EXPECT_EQ(SnapshotFileDocument::read(folder / "Studio.json"), reference);
    EXPECT_EQ(reference.snapshot.deviceID, 3);

    const auto projectBytes = OfflineProjectFileDocument::encodeProject(sampleProject(), fixedClock(writeTime));
    writeText(folder / "Work.json", std::string(projectBytes.begin(), projectBytes.end()));
    EXPECT_EQ(OfflineProjectFileDocument::read(folder / "Work.json").project.currentBaseFactoryProgram, 49);

    // The entries are compared as addresses and in order, so each accessor has to return the same
    // object on each call.
    EXPECT_EQ(SnapshotFileDocument::readableContentTypes(),
              (std::vector<const LibraryFileType*>{&LibraryFileType::pcmBackup(), &LibraryFileType::legacySnapshot(),
                                                   &LibraryFileType::json()}));
}

TEST(DocumentFiles, AFolderOrAMissingFileIsNotADocument)
{
    TemporaryFolder folder;
    // A directory that carries a document's extension. Reading it must end in the same error kind
    // as a path that does not exist.
    std::filesystem::create_directories(folder / "Looks Like.pcm91backup");
    EXPECT_EQ(errorKindOf([&] { SnapshotFileDocument::read(folder / "Looks Like.pcm91backup"); }), Kind::fileReadCorrupt);
    EXPECT_EQ(errorKindOf([&] { PresetFileDocument::read(folder / "Missing.pcm91preset"); }), Kind::fileReadCorrupt);
}

TEST(DocumentFiles, SavingThenOpeningGivesTheTimeOfSaving)
{
    TemporaryFolder folder;
    const OfflineProjectFileDocument document{sampleProject()};
    document.write(folder / "Offline Projects/Work.pcm91project", fixedClock(writeTime));
    const auto opened = OfflineProjectFileDocument::read(folder / "Offline Projects/Work.pcm91project");
    // The new time is seen only by opening the file: write stamps what goes to disk, while the
    // const document keeps its earlier modifiedAt.
    EXPECT_EQ(opened.project.modifiedAt, writeTime);
    EXPECT_EQ(opened.project.createdAt, document.project.createdAt);
}

TEST(DocumentFiles, AnInterruptedWriteLeavesThePreviousFileByteIdentical)
{
    TemporaryFolder folder;
    const auto file = folder / "Big Hall.pcm91native";
    DocumentJSON::writeFile(file, NativePresetFileDocument::encodePreset(sampleNativePreset("Big Hall")));
    const std::string previous = readText(file);

    // The disk fills up halfway through writing the new version beside the old one.
    const FileWriter diskFull = [](const std::filesystem::path& target, std::span<const uint8_t> bytes) {
        // Half of the bytes go to a hidden file beside the target, which is then removed, and the
        // error is returned, not thrown. The target itself is never opened, and the byte-for-byte
        // comparison further down rests on that.
        const auto temporary = target.parent_path() / ("." + target.filename().string() + ".partial");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] auto written = ::write(fd, bytes.data(), bytes.size() / 2);
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        return std::make_error_code(std::errc::no_space_on_device);
    };
    const PCM91NativePreset renamed = sampleNativePreset("Bigger Hall");
    try {
        DocumentJSON::writeFile(file, NativePresetFileDocument::encodePreset(renamed), diskFull);
        // Reached only if writeFile swallowed the error code. FAIL records the failure and returns
        // from the test, so the catch below does not take it for the expected error.
        FAIL() << "the failed write was reported as success";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.kind(), Kind::fileWrite);
        EXPECT_EQ(e.systemError(), std::make_error_code(std::errc::no_space_on_device));
        EXPECT_NE(std::string(e.what()).find("Big Hall.pcm91native"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readText(file), previous);

    // Without a writer of its own the real atomic write replaces the file whole.
    DocumentJSON::write(file, renamed, fixedClock(writeTime));
    EXPECT_EQ(NativePresetFileDocument::decodePreset(DocumentJSON::readRegularFile(file)).name, "Bigger Hall");
}

// A Native Preset is read first by the quick reader and, when that misses, the usual way: for any
// text the outcome is the usual reading's, the same preset or the same error. The texts are those
// where two JSON libraries may part: a member named twice, numbers written as fractions or beyond
// 64 bits, escapes, a lone surrogate, a byte order mark, trailing text, deep nesting.
TEST(NativePresetFileDocument, ReadsEveryTextAsTheUsualReadingDoes)
{
    const auto encoded = NativePresetFileDocument::encodePreset(sampleNativePreset("A"), fixedClock(writeTime));
    const std::string pretty(encoded.begin(), encoded.end());
    // The compact text has sorted members and no spaces, so fragments such as
    // "baseFactoryProgram":12 can be searched for literally.
    const std::string compact = jsonOf(bytesOf(pretty)).dump();
    // Swaps the first occurrence only. A fragment that is not found counts as a failure, since the
    // case would otherwise compare unchanged text and pass. Replacing "{" hits the outermost
    // brace, so the added member comes before the others.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = compact;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string deep = compact;
    // Position 1 is just past the opening brace. The 200 arrays are closed again and followed by a
    // comma, so the text stays well-formed and only its depth is unusual.
    deep.insert(1, "\"deep\":" + std::string(200, '[') + std::string(200, ']') + ",");
    std::string nulInside = compact;
    // Built from a count and a character, because a string made from the literal "\0" would end at
    // the NUL and be empty.
    nulInside.insert(1, std::string(1, '\0'));
    const std::pair<const char*, std::string> texts[] = {
        {"pretty", pretty},
        {"compact", compact},
        {"a member named twice", replaced("{", "{\"name\":\"First\",")},
        {"a member named twice in the effect", replaced("\"effect\":{", "\"effect\":{\"algorithmID\":7,")},
        {"a fraction that is whole", replaced("\"baseFactoryProgram\":12", "\"baseFactoryProgram\":12.0")},
        {"an exponent", replaced("\"baseFactoryProgram\":12", "\"baseFactoryProgram\":1.2e1")},
        {"minus zero", replaced("\"baseFactoryProgram\":12", "\"baseFactoryProgram\":-0")},
        {"a fraction", replaced("\"baseFactoryProgram\":12", "\"baseFactoryProgram\":12.5")},
        {"beyond 64 bits", replaced("\"baseFactoryProgram\":12", "\"baseFactoryProgram\":18446744073709551616")},
        {"beyond signed 64 bits", replaced("\"schemaVersion\":1", "\"schemaVersion\":9223372036854775808")},
        {"the lowest 64-bit number", replaced("\"schemaVersion\":1", "\"schemaVersion\":-9223372036854775808")},
        {"escapes", replaced("\"name\":\"A\"", "\"name\":\"Caf\\u00e9 \\\"Hall\\\" \\ud83c\\udfb9\\n\"")},
        {"a lone surrogate", replaced("\"name\":\"A\"", "\"name\":\"\\ud800\"")},
        {"a tempo marker named twice",
         replaced("\"highByte\":", "\"storedTempoForm\":false,\"storedTempoForm\":true,\"highByte\":")},
        {"a byte order mark", "\xEF\xBB\xBF" + compact},
        {"trailing text", compact + " x"},
        {"a second document", compact + " {}"},
        {"nested two hundred deep", deep},
        {"a NUL byte", nulInside},
        {"not UTF-8 in a name", replaced("\"name\":\"A\"", "\"name\":\"\xC3\x28\"")},
        {"members of a later version", replaced("{", "{\"comment\":[1,{\"a\":null},\"x\"],")},
    };
    using Outcome = std::variant<PCM91NativePreset, std::string>;
    // The reference result: check the nesting first, then parse with nlohmann, convert, and apply
    // the version, bank and program limits. Those limits are written out here a second time, so a
    // change to the reader's rules must be made here too. A broken limit becomes the word
    // "unknown", a JSON error its full message.
    const auto usually = [](const std::string& text) -> Outcome {
        if (jsonNestsDeeperThan(text))
            return DocumentError::nestedTooDeep().detail();
        try {
            auto preset = json::parse(text).get<PCM91NativePreset>();
            if (preset.schemaVersion != 1 || preset.baseFactoryBank > 8 || preset.baseFactoryProgram > 49)
                return std::string("unknown");
            return preset;
        } catch (const json::exception& e) {
            return std::string(e.what());
        }
    };
    // Brings the real reader's result into the same form. For kinds other than fileReadUnknown the
    // detail must match the reference message word for word, not just the kind.
    const auto read = [](const std::string& text) -> Outcome {
        try {
            return NativePresetFileDocument::decodePreset(bytesOf(text));
        } catch (const DocumentError& e) {
            if (e.kind() == Kind::fileReadUnknown)
                return std::string("unknown");
            return e.detail();
        }
    };
    for (const auto& [what, text] : texts)
        EXPECT_EQ(read(text), usually(text)) << what;
    // Agreement alone would not show which value is right, so the doubled name is also checked
    // outright: "First" is put in front, the preset's own "A" comes after it, and the later one
    // wins.
    EXPECT_TRUE(std::holds_alternative<PCM91NativePreset>(read(replaced("{", "{\"name\":\"First\","))));
    EXPECT_EQ(std::get<PCM91NativePreset>(read(replaced("{", "{\"name\":\"First\","))).name, "A");
}

TEST(PCM91SnapshotBank, OnlyFiftyEffectsHaveRegisterSlots)
{
    // Three effects more than there are register slots: 53 become 50, and as the sample names
    // count from 0 the last one kept is "Effect 49". A short bank is not padded: 7 effects stay 7.
    const PCM91SnapshotBank oversized = sampleBank(9, 53);
    const auto slots = registerSlotEffects(oversized.effects);
    ASSERT_EQ(slots.size(), 50u);
    EXPECT_EQ(slots.back().name, "Effect 49");
    EXPECT_EQ(registerSlotEffects(sampleBank(10, 7).effects).size(), 7u);

    // The record itself keeps what it was given.
    const PCM91SnapshotBank back = json(oversized).get<PCM91SnapshotBank>();
    // The cut to 50 belongs to registerSlotEffects, so a trip through JSON drops nothing.
    EXPECT_EQ(back.effects.size(), 53u);
}

} // namespace
} // namespace ostrel
