/*
 * Maps sections to their titles and back, comparing case-sensitively against the same titles.
 */
#include "editor/presentation/AppSection.h"

namespace ostrel {

std::string_view rawValue(AppSection section)
{
    switch (section) {
    case AppSection::edit: return "Edit";
    case AppSection::library: return "Library";
    case AppSection::controls: return "Controls";
    case AppSection::patch: return "Patch";
    case AppSection::device: return "Device";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each one.
    return "";
}

std::optional<AppSection> appSection(std::string_view raw)
{
    for (auto section : allAppSections)
        if (rawValue(section) == raw)
            return section;
    return std::nullopt;
}

} // namespace ostrel
