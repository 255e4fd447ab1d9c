#pragma once

#include "editor/presentation/AppSection.h"
#include "editor/presentation/CantorelDetailMode.h"
#include "editor/presentation/CantorelViewMode.h"
#include "editor/presentation/CantorelZoomPoint.h"
#include "editor/session/ParameterRandomizationIntensity.h"
#include "editor/session/core/SessionCommandKey.h"

#include <optional>
#include <variant>

namespace ostrel {

// One command for the editor window, from a menu item, a shortcut or the application. Senders
// post it for a session; the window that shows that session runs it. Commands are made, posted
// and gone: never stored, hashed or encoded.
class CantorelCommand {
public:
    // In this order; the first eight carry a payload.
    enum class Kind {
        showSection,      // AppSection
        cycleSection,     // bool: forward
        editMode,         // CantorelDetailMode
        viewMode,         // CantorelViewMode
        randomParameters, // ParameterRandomizationIntensity
        recallSnapshot,   // int: zero-based slot 0-23
        captureSnapshot,  // int: zero-based slot 0-23
        zoom,             // CantorelZoomPoint
        focusLibrarySearch,
        cycleLibraryScope,
        quickLibrary,
        effectInfo,
        saveNativePreset,
        openNativePreset,
        saveSnapshotSet,
        openSnapshotSet,
        savePCMBackup,
        openPCMBackup,
        saveOfflineProject,
        openOfflineProject,
        openOfflinePreset,
        saveOfflinePreset,
        showDeviceMapInfo,
        toggleOfflineMode,
        storeInRegister,
        revertToLoadedPreset,
        reloadFromPCM,
        randomFX,
        wildFX,
        toggleCompactAndFullGo,
        toggleSidebar,
        undo,
        redo,
    };
    static constexpr int kindCount = 33;

    static CantorelCommand showSection(AppSection section) { return {Kind::showSection, section}; }
    static CantorelCommand cycleSection(bool forward) { return {Kind::cycleSection, forward}; }
    static CantorelCommand editMode(CantorelDetailMode mode) { return {Kind::editMode, mode}; }
    static CantorelCommand viewMode(CantorelViewMode mode) { return {Kind::viewMode, mode}; }
    static CantorelCommand randomParameters(ParameterRandomizationIntensity intensity)
    {
        return {Kind::randomParameters, intensity};
    }
    // The slot is zero-based: the snapshot the user knows as number 24 is slot 23.
    static CantorelCommand recallSnapshot(int slot) { return {Kind::recallSnapshot, slot}; }
    static CantorelCommand captureSnapshot(int slot) { return {Kind::captureSnapshot, slot}; }
    static CantorelCommand zoom(CantorelZoomPoint point) { return {Kind::zoom, point}; }
    // One of the 25 commands without a payload; none for a kind that needs one.
    static std::optional<CantorelCommand> plain(Kind kind);

    Kind kind() const { return kind_; }
    // The payload, when the command carries one of type T: AppSection, bool (cycleSection's
    // forward), CantorelDetailMode, CantorelViewMode, ParameterRandomizationIntensity, int (the
    // snapshot slot) or CantorelZoomPoint.
    template <class T>
    std::optional<T> payload() const
    {
        if (const T* value = std::get_if<T>(&payload_))
            return *value;
        return std::nullopt;
    }

    // Posts this command for `session` to every window that observes commands; the window showing
    // that session runs it before this returns.
    void post(SessionCommandKey session) const;

    // The commands before which the window closes its pop-ups and transient presentations.
    bool dismissesTransientPresentations() const;

    friend bool operator==(const CantorelCommand&, const CantorelCommand&) = default;

private:
    using Payload = std::variant<std::monostate, AppSection, bool, CantorelDetailMode, CantorelViewMode,
                                 ParameterRandomizationIntensity, int, CantorelZoomPoint>;
    CantorelCommand(Kind kind, Payload payload) : kind_(kind), payload_(payload) {}

    Kind kind_;
    Payload payload_;
};

} // namespace ostrel
