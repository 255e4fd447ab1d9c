#pragma once

#include "editor/documents/DocumentJSON.h"
#include "editor/session/core/PCMStateRecovery.h"
#include "platform/MainQueue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// The question the window asks when the VOR 91 no longer holds the sound being edited: send it
// back, save it as a Native Preset, keep the device's state, or (after offline changes) keep it in
// the editor unsent. Every answer is one call on the session; closing without one keeps the
// device's state half a second later. An offer is asked at most once; a new offer (new id) is
// asked again. Main thread only.
class PCMStateRecoveryAlert {
public:
    enum class Role { plain, destructive, cancel };
    struct Button {
        std::string title;
        Role role = Role::plain;
        bool isDefault = false;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // Shows a save panel proposing `name` in `folder`; `done` gets the chosen file, or none.
    using SavePanel = std::function<void(const std::string& name, const std::filesystem::path& folder,
                                         std::function<void(std::optional<std::filesystem::path>)> done)>;

    PCMStateRecoveryAlert(MainQueue& queue, std::shared_ptr<EditorSessionView> session, SavePanel savePanel,
                          FileWriter writer = {});
    ~PCMStateRecoveryAlert();

    // The offer to show now, if any: the pending one unless it was answered already.
    std::optional<PCMStateRecovery> presented() const;

    static std::string title(PCMStateRecovery::Reason reason);
    static std::string message(PCMStateRecovery::Reason reason);
    std::vector<Button> buttons(const PCMStateRecovery& recovery) const;

    // The user chose a button (its title) or closed the alert without one (none).
    void answer(const PCMStateRecovery& recovery, const std::optional<std::string>& button);

    // "A-B-C.pcm91native", "Edited Sound.pcm91native".
    static std::string proposedFileName(const std::string& presetName);
    // The file name with ".pcm91native" unless it already ends so, in any letter case.
    static std::filesystem::path withNativeExtension(const std::filesystem::path& chosen);

private:
    void save(const PCMStateRecovery& recovery);

    MainQueue& queue_;
    std::shared_ptr<EditorSessionView> session_;
    SavePanel savePanel_;
    FileWriter writer_;
    std::optional<UUID> answeredID_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
