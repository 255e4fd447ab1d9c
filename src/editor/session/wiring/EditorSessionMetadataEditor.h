#pragma once

#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataResets.h"

namespace ostrel {

class EditorSession;
struct EditorSessionParts;

// The device map, the edited sound's base, the Soft Row and status views and the live edits as the
// device map's metadata and the metadata resets see them: the root owns one and hands it to both.
class EditorSessionMetadataEditor final : public DeviceMapMetadata::Editor, public MetadataResets::Editor {
public:
    EditorSessionMetadataEditor(EditorSession& session, EditorSessionParts& parts) : session_(session), parts_(parts) {}

    std::optional<PCMLibraryPreset> factoryBase() const override;
    bool soundUsesMap() const override;
    void showSoftRows(const DeviceMapMetadata::SoftRows& rows) override;

    void clearPresetSoftRows() override;
    void clearSoftRowDescriptors() override;
    void setSoftRowCatalogState(SoftRowCatalogState state) override;
    void publishStatus(const std::string& text) override;
    void setProgress(double progress) override;
    void forgetDisplaySettles() override;
    std::optional<VerboseSuppressionRoute> provenVOR91Route() const override;

private:
    EditorSession& session_;
    EditorSessionParts& parts_;
};

} // namespace ostrel
