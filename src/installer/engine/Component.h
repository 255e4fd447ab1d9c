#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// What the installer can install: the application and the plug-in's three builds. The order is
// the order of the window's rows and of an install from the window. The Audio Unit and AAX builds
// exist only for the Mac; here they are named and accepted, and reported as unavailable.
enum class Component { app, au, vst3, aax };

inline constexpr std::array<Component, 4> allComponents{Component::app, Component::au, Component::vst3, Component::aax};

// "app", "au", "vst3", "aax": the names used by the command line and the installer's settings.
std::string_view rawValue(Component component);
// Exact and case-sensitive: "VST3" or " vst3" name nothing.
std::optional<Component> componentFromRawValue(std::string_view text);

// The name of the component's folder, in the payload and in its destination.
std::string_view bundleName(Component component);
std::string_view title(Component component);
// The second line of the component's row in the window.
std::string_view detail(Component component);
// Shown when the chosen folder is not a standard one, and as the folder panel's message.
std::string_view folderHint(Component component);
bool isPlugin(Component component);
// Whether this system can run the component at all (false for the Audio Unit and AAX builds).
bool isAvailable(Component component);

// Where the component goes unless the user chooses otherwise, for the user whose home is `home`.
std::filesystem::path defaultFolder(Component component, const std::filesystem::path& home);
// The standard folders, in which an older copy is looked for.
std::vector<std::filesystem::path> candidateFolders(Component component, const std::filesystem::path& home);

} // namespace ostrel
