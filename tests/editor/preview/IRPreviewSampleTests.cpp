/*
 * Checks how the preview samples are named and how a file that cannot serve as one is explained.
 * The first test ties each sample to its title and its resource file name. The other two write
 * files into a scratch folder and compare the whole text of previewSampleProblem, where
 * std::nullopt means the file can be used. A change of wording, down to the curly quotes,
 * therefore has to be made here as well.
 */
#include "editor/preview/IRPreviewSample.h"

#include "MP3Fixture.h"
#include "devicemap/ScratchFolder.h"
#include "preview/PreviewTestSupport.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testsupport::ScratchFolder;

TEST(IRPreviewSample, RawValuesAreTheTitlesAndNameTheResourceFiles)
{
    EXPECT_EQ(rawValue(IRPreviewSample::snare), "Snare");
    EXPECT_EQ(rawValue(IRPreviewSample::femaleVox), "Female vox");
    EXPECT_EQ(rawValue(IRPreviewSample::maleVox), "Male vox");
    // The round trip covers whatever the list holds, so a sample added to it is checked here
    // without a new line.
    for (const auto sample : allIRPreviewSamples)
        EXPECT_EQ(irPreviewSampleFromRawValue(rawValue(sample)), sample);
    // The lookup minds case: "Male vox" is a title, "male vox" finds nothing.
    EXPECT_FALSE(irPreviewSampleFromRawValue("male vox"));
    EXPECT_EQ(resourceFileName(IRPreviewSample::snare), "PreviewSnare.wav");
    EXPECT_EQ(resourceFileName(IRPreviewSample::femaleVox), "PreviewFemaleVox.wav");
    EXPECT_EQ(resourceFileName(IRPreviewSample::maleVox), "PreviewMaleVox.wav");
    // None of the recordings ships with this build.
    EXPECT_FALSE(resourceURL(IRPreviewSample::snare));
}

TEST(IRPreviewSample, ExplainsWhyAFileCannotBeThePreviewSample)
{
    ScratchFolder folder;
    const auto unreadable = [](const std::string& name) {
        return "“" + name + "” could not be read as audio. Choose a WAV, AIFF, MP3 or CAF file.";
    };
    const auto online = [](const std::string& name) {
        return "“" + name +
               "” is stored online only (Dropbox, iCloud Drive). Make it available offline, then choose "
               "it again.";
    };

    previewtest::writeWav(folder / "Kick drum.wav", {{0.5f, -0.5f}}, 44100);
    EXPECT_EQ(previewSampleProblem(folder / "Kick drum.wav"), std::nullopt);
    // Every format the text names opens.
    previewtest::writeBytes(folder / "Choir.mp3",
                            previewtest::mp3Bytes({previewtest::sine(440, 0.5, 44100, 0.2)}, 44100));
    EXPECT_EQ(previewSampleProblem(folder / "Choir.mp3"), std::nullopt);

    // A file of zero bytes counts as stored online only, not as damaged audio.
    previewtest::writeText(folder / "Empty.aiff", "");
    EXPECT_EQ(previewSampleProblem(folder / "Empty.aiff"), online("Empty.aiff"));

    previewtest::writeText(folder / "Notes.wav", "these are words, not sound");
    EXPECT_EQ(previewSampleProblem(folder / "Notes.wav"), unreadable("Notes.wav"));

    // Unlike the empty file above, this one has a WAV header and no frames, so it has content on
    // disk and gets the unreadable text.
    previewtest::writeWav(folder / "Silence.wav", {{}}, 48000);
    EXPECT_EQ(previewSampleProblem(folder / "Silence.wav"), unreadable("Silence.wav"));

    // Nothing was written under this name: a file that does not exist gets the unreadable text
    // too.
    EXPECT_EQ(previewSampleProblem(folder / "Gone.caf"), unreadable("Gone.caf"));
}

TEST(IRPreviewSample, ASyncClientsPlaceholderIsStoredOnlineOnlyEvenWithContent)
{
    ScratchFolder folder;
    const auto file = folder / "Placeholder.wav";
    previewtest::writeWav(file, {{0.1f, 0.2f}}, 48000);
    // Asked before the attribute is set, so that the change to true below can come from the
    // attribute alone.
    EXPECT_FALSE(isStoredOnlineOnly(file));
    if (setxattr(file.c_str(), "user.com.dropbox.placeholder", "1", 1, 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system keeps no extended attributes";
    EXPECT_TRUE(isStoredOnlineOnly(file));
    // The two frames in the file are intact, so the placeholder mark has to win over a successful
    // decode.
    EXPECT_EQ(previewSampleProblem(file), "“Placeholder.wav” is stored online only (Dropbox, iCloud Drive). Make it "
                                          "available offline, then choose it again.");
}

} // namespace
} // namespace ostrel
