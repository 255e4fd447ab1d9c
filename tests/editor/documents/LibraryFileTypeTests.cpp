/*
 * Pins the table of library file types from three sides: the fields of each entry, the file names
 * an entry accepts, and the MIME declarations in the resources folder. The order of the table is
 * checked as well as its content. The last test reads a real XML file and searches it as plain
 * text, so the spacing and quoting of its tags matter.
 */
#include "DocumentTestSupport.h"

#include "editor/documents/LibraryFileType.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LibraryFileType, ExtensionsAndIdentifiers)
{
    struct Case {
        const LibraryFileType& type;
        std::vector<std::string> extensions;
        std::string identifier;
        LibraryFileType::Parent parent;
    };
    using P = LibraryFileType::Parent;
    // The rows stand in the order of all(), so a new type needs its row at the same index.
    const Case cases[] = {
        {LibraryFileType::preset(), {"pcm91preset"}, "com.cantorel.preset", P::json},
        {LibraryFileType::pcmBackup(), {"pcm91backup"}, "com.cantorel.pcm-backup", P::json},
        {LibraryFileType::legacySnapshot(), {"pcm91snapshot"}, "com.cantorel.snapshot", P::json},
        {LibraryFileType::nativePreset(), {"pcm91native"}, "com.cantorel.native-preset", P::json},
        {LibraryFileType::snapshotSet(), {"pcm91snapshots"}, "com.cantorel.snapshot-set", P::json},
        {LibraryFileType::offlineProject(), {"pcm91project"}, "com.cantorel.offline-project", P::json},
        {LibraryFileType::sysEx(), {"syx"}, "com.cantorel.syx", P::data},
        {LibraryFileType::midiFile(), {"mid", "midi"}, "", P::data},
    };
    // This has to stop the test on a mismatch, because the loop indexes all() by the number of
    // rows and could run past its end.
    ASSERT_EQ(LibraryFileType::all().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Addresses are compared, so all() must point at the very objects the accessors return,
        // not at equal copies.
        EXPECT_EQ(LibraryFileType::all()[i], &cases[i].type);
        EXPECT_EQ(cases[i].type.extensions, cases[i].extensions);
        EXPECT_EQ(cases[i].type.identifier, cases[i].identifier);
        EXPECT_EQ(cases[i].type.parent, cases[i].parent);
    }
    EXPECT_EQ(LibraryFileType::midiFile().globPatterns(), (std::vector<std::string>{"*.mid", "*.midi"}));
}

TEST(LibraryFileType, MatchesItsExtensionsIgnoringCase)
{
    EXPECT_TRUE(LibraryFileType::nativePreset().matches("/a/Big Hall.PCM91NATIVE"));
    EXPECT_TRUE(LibraryFileType::nativePreset().matches("Big Hall.pcm91native"));
    EXPECT_FALSE(LibraryFileType::nativePreset().matches("Big Hall.pcm91native.bak"));
    EXPECT_FALSE(LibraryFileType::nativePreset().matches("pcm91native"));
    // "pcm91snapshot" is only the beginning of "pcm91snapshots", so extensions must be compared
    // whole.
    EXPECT_FALSE(LibraryFileType::snapshotSet().matches("Set.pcm91snapshot"));
    EXPECT_TRUE(LibraryFileType::midiFile().matches("song.MIDI"));
    EXPECT_TRUE(LibraryFileType::midiFile().matches("song.mid"));
}

// The desktop learns our types from resources/mime; it must declare exactly the table's types.
TEST(LibraryFileType, TheMIMEDeclarationsMatchTheTable)
{
    const char* testData = std::getenv("OSTREL_TEST_DATA");
    ASSERT_NE(testData, nullptr) << "run through ctest, which points OSTREL_TEST_DATA at tests/";
    const std::string xml = testing::readText(std::filesystem::path(testData) / "../resources/mime/ostrel91.xml");
    size_t declared = 0;
    // Closing tags start with "</" and are not counted.
    for (size_t at = xml.find("<mime-type "); at != std::string::npos; at = xml.find("<mime-type ", at + 1))
        ++declared;
    size_t ours = 0;
    for (const LibraryFileType* type : LibraryFileType::all()) {
        if (type->identifier.empty())
            continue; // the desktop's own MIDI type
        ++ours;
        const size_t start = xml.find("<mime-type type=\"" + type->mimeType + "\">");
        ASSERT_NE(start, std::string::npos) << type->mimeType;
        // Cutting the entry at its closing tag keeps a pattern or parent declared for a later type
        // from satisfying the checks below.
        const std::string entry = xml.substr(start, xml.find("</mime-type>", start) - start);
        EXPECT_NE(entry.find("<glob pattern=\"*." + type->extensions.front() + "\"/>"), std::string::npos) << type->mimeType;
        const std::string parent = type->parent == LibraryFileType::Parent::json ? "application/json" : "application/octet-stream";
        EXPECT_NE(entry.find("<sub-class-of type=\"" + parent + "\"/>"), std::string::npos) << type->mimeType;
    }
    // The loop shows that each of our types is declared; equal counts then rule out extra
    // declarations.
    EXPECT_EQ(declared, ours);
    EXPECT_EQ(LibraryFileType::midiFile().mimeType, "audio/midi");
}

} // namespace
} // namespace ostrel
