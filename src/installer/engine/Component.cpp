/*
 * Holds the fixed facts about each component as functions without state: names, window texts,
 * availability and folders. The switches have no default, so a compiler can warn when a new
 * Component lacks a case; the return after each one covers values outside the enum. Names and
 * texts exist for unavailable builds too, so callers that want only installable ones must ask
 * isAvailable.
 */
#include "installer/engine/Component.h"

namespace ostrel {

namespace fs = std::filesystem;

std::string_view rawValue(Component component)
{
    switch (component) {
    case Component::app: return "app";
    case Component::au: return "au";
    case Component::vst3: return "vst3";
    case Component::aax: return "aax";
    }
    return "app";
}

// Searches by rawValue instead of keeping a second table, so both directions agree. A component
// left out of allComponents could not be found by name.
std::optional<Component> componentFromRawValue(std::string_view text)
{
    for (auto component : allComponents)
        if (rawValue(component) == text)
            return component;
    return std::nullopt;
}

// VST3 hosts recognise a plug-in by its .vst3 suffix. A change here must be matched by the folder
// name in the payload.
std::string_view bundleName(Component component)
{
    switch (component) {
    case Component::app: return "ostrel91";
    case Component::au: return "Ostrel 91.component";
    case Component::vst3: return "Ostrel 91.vst3";
    case Component::aax: return "Ostrel 91.aaxplugin";
    }
    return "";
}

std::string_view title(Component component)
{
    switch (component) {
    case Component::app: return "Ostrel 91 application";
    case Component::au: return "Audio Unit plug-in";
    case Component::vst3: return "VST3 plug-in";
    case Component::aax: return "AAX plug-in (Pro Tools)";
    }
    return "";
}

std::string_view detail(Component component)
{
    switch (component) {
    case Component::app: return "The editor and librarian, with the impulse responses the plug-in's preview uses.";
    case Component::au: return "Logic Pro, GarageBand, Ableton Live, Digital Performer and others.";
    case Component::vst3: return "Cubase, Nuendo, Studio One, REAPER, Ableton Live and others.";
    case Component::aax: return "Pro Tools. Until it is signed by PACE, this build loads in Pro Tools Developer only.";
    }
    return "";
}

std::string_view folderHint(Component component)
{
    switch (component) {
    case Component::app: return "Any folder works; the plug-in finds the application wherever it is.";
    case Component::au:
        return "DAWs load Audio Units only from the Components folder in /Library or in your home Library.";
    case Component::vst3:
        return "Most DAWs look for VST3 only in the .vst3 folder in your home folder, or in /usr/lib/vst3 or "
               "/usr/local/lib/vst3.";
    case Component::aax: return "Pro Tools loads plug-ins only from /Library/Application Support/Avid/Audio/Plug-Ins.";
    }
    return "";
}

// Anything but the application counts as a plug-in, including a component added later.
bool isPlugin(Component component)
{
    return component != Component::app;
}

// Lists what is available, so a new component stays unavailable until it is named here. A
// command-line install without --only uses this as its filter and gets app and vst3.
bool isAvailable(Component component)
{
    return component == Component::app || component == Component::vst3;
}

// Gives the folder that will contain the bundle, without the bundle's own name: for the home
// /home/u, vst3 gives /home/u/.vst3. It only builds the path and neither checks nor creates it.
fs::path defaultFolder(Component component, const fs::path& home)
{
    switch (component) {
    case Component::app: return home / ".local/lib";
    case Component::vst3: return home / ".vst3";
    // Never written to: the engine refuses these builds before it looks at a folder.
    case Component::au:
    case Component::aax: return home;
    }
    return home;
}

// The first entry equals defaultFolder for app and vst3, so change the two together. The
// unavailable builds get an empty list, which callers must accept.
std::vector<fs::path> candidateFolders(Component component, const fs::path& home)
{
    switch (component) {
    case Component::app: return {home / ".local/lib", "/opt"};
    // The folders in which the VST3 hosts of this system look for plug-ins.
    case Component::vst3: return {home / ".vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"};
    case Component::au:
    case Component::aax: return {};
    }
    return {};
}

} // namespace ostrel
