/*
 * Maps the built-in preview samples to their stored names and bundle files, and checks whether a
 * file can serve as a sample. The check asks first whether the content is on this machine, then
 * whether the audio reader finds frames in it, and answers with a message for the user or with
 * nothing.
 */
#include "editor/preview/IRPreviewSample.h"

#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewResources.h"

#include <sys/xattr.h>

#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

std::string_view rawValue(IRPreviewSample sample)
{
    switch (sample) {
    case IRPreviewSample::snare: return "Snare";
    case IRPreviewSample::femaleVox: return "Female vox";
    case IRPreviewSample::maleVox: return "Male vox";
    }
    return "Snare";
}

std::optional<IRPreviewSample> irPreviewSampleFromRawValue(std::string_view raw)
{
    // The match is exact, case included: "Snare" is found, "snare" gives nothing.
    for (const auto sample : allIRPreviewSamples)
        if (rawValue(sample) == raw)
            return sample;
    return std::nullopt;
}

std::string resourceFileName(IRPreviewSample sample)
{
    switch (sample) {
    case IRPreviewSample::snare: return "PreviewSnare.wav";
    case IRPreviewSample::femaleVox: return "PreviewFemaleVox.wav";
    case IRPreviewSample::maleVox: return "PreviewMaleVox.wav";
    }
    return {};
}

std::optional<fs::path> resourceURL(IRPreviewSample sample)
{
    const auto& bundle = IRPreviewResources::editorResourceBundle();
    if (!bundle)
        return std::nullopt;
    auto file = *bundle / resourceFileName(sample);
    // With an error code the test does not throw; a path that cannot be examined counts as absent.
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

bool isStoredOnlineOnly(const fs::path& file)
{
    // No sync client here reports a download status; what shows a placeholder is an empty file or
    // Dropbox's placeholder mark, which Linux keeps in the user namespace of extended attributes.
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (!error && size == 0)
        return true;
    const auto name = file.string();
    // A null buffer of size 0 asks only for the value's length, so a mark with an empty value
    // still counts. A missing attribute or file gives -1, hence false.
    return getxattr(name.c_str(), "user.com.dropbox.placeholder", nullptr, 0) >= 0;
}

std::optional<std::string> previewSampleProblem(const fs::path& file)
{
    const auto name = file.filename().string();
    // This goes first because an empty file would otherwise get the message about unreadable
    // audio.
    if (isStoredOnlineOnly(file))
        return fmt::format("“{}” is stored online only (Dropbox, iCloud Drive). Make it available offline, then "
                           "choose it again.",
                           name);
    try {
        if (IRPreviewAudioFile::open(file).frameCount() >= 1)
            return std::nullopt;
    } catch (const std::exception&) {
    }
    // Reached both when opening throws and when the file opens but holds no frames.
    return fmt::format("“{}” could not be read as audio. Choose a WAV, AIFF, MP3 or CAF file.", name);
}

} // namespace ostrel
