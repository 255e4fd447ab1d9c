#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The sections of the editor window, in the order the sidebar and the View menu list them.
enum class AppSection { edit, library, controls, patch, device };

inline constexpr std::array<AppSection, 5> allAppSections{AppSection::edit, AppSection::library, AppSection::controls,
                                                          AppSection::patch, AppSection::device};

// The section's title: "Edit", "Library", "Controls", "Patch", "Device".
std::string_view rawValue(AppSection section);
// Exactly one of the titles; anything else gives none.
std::optional<AppSection> appSection(std::string_view raw);

} // namespace ostrel
