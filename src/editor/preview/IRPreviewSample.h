#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The three built-in dry sounds a preview can send through an impulse response.
enum class IRPreviewSample { snare, femaleVox, maleVox };

inline constexpr std::array<IRPreviewSample, 3> allIRPreviewSamples = {
    IRPreviewSample::snare, IRPreviewSample::femaleVox, IRPreviewSample::maleVox};

// "Snare", "Female vox", "Male vox": the stored value and the menu title.
std::string_view rawValue(IRPreviewSample sample);
std::optional<IRPreviewSample> irPreviewSampleFromRawValue(std::string_view raw);
// The resource file's name in the editor's resource bundle ("PreviewSnare.wav").
std::string resourceFileName(IRPreviewSample sample);
// The resource file in the editor's resource bundle, or nothing when the bundle lacks it.
std::optional<std::filesystem::path> resourceURL(IRPreviewSample sample);

// True when the file is a cloud placeholder whose content is not on this machine: an empty file,
// or one that a sync client marked as a placeholder.
bool isStoredOnlineOnly(const std::filesystem::path& file);

// Why this file cannot be the preview sample, or nothing when it can.
std::optional<std::string> previewSampleProblem(const std::filesystem::path& file);

} // namespace ostrel
