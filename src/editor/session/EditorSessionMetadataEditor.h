#pragma once

#include "editor/session/metadata/DeviceMapMetadata.h"

namespace ostrel {

class EditorSession;

// The device map, the edited sound's base and the Soft Row views as the device map's metadata sees
// them: the root owns one and hands it over.
class EditorSessionMetadataEditor final : public DeviceMapMetadata::Editor {
public:
    explicit EditorSessionMetadataEditor(EditorSession& session) : session_(session) {}

    std::shared_ptr<const DeviceMap> deviceMap() const override;
    std::optional<PCMLibraryPreset> factoryBase() const override;
    bool soundUsesMap() const override;
    void showSoftRows(const DeviceMapMetadata::SoftRows& rows) override;

private:
    EditorSession& session_;
};

} // namespace ostrel
