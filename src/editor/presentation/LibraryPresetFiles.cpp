/*
 * Carries a register preset out to a file and back through the file panels. Both methods only
 * build a request; the real work runs in the panel's callback once a path arrives. Save gets its
 * document from the session's library first and then writes it, while load reads a document and
 * passes it to the confirm function, so no register slot changes here. Exceptions end as the
 * session's error text.
 */
#include "editor/presentation/LibraryPresetFiles.h"

#include "editor/presentation/PanelFileName.h"
#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"

namespace ostrel {

LibraryPresetFiles::LibraryPresetFiles(std::shared_ptr<EditorSessionView> session, std::shared_ptr<FilePanels> panels,
                                       Confirm confirm)
    : session_(std::move(session)), panels_(std::move(panels)), confirm_(std::move(confirm))
{
}

void LibraryPresetFiles::save(const PCMLibraryPreset& preset)
{
    auto* library = EditorSessionLibraryView::of(*session_);
    if (!library)
        return;
    // Fetched before the panel is shown and copied into the callback, which therefore never goes
    // back to the library. Without a document no panel opens.
    auto document = library->registerPresetFileDocument(preset.bank, preset.program);
    if (!document || !panels_)
        return;
    const auto proposed =
        panelFileName(preset.name, PCMLibraryPreset::locationLabel(preset.bank, preset.program), "pcm91preset");
    FilePanels::Request request;
    request.save = true;
    request.title = "Save Preset File";
    request.start = session_->nativePresetsFolder().parent_path() / proposed;
    request.patterns = "*.pcm91preset";
    // The callback holds a bare `this`, so the weak pointer must be tested before any member is
    // used: `lifetime_` dies with the object.
    panels_->show(std::move(request), [this, alive = std::weak_ptr<int>(lifetime_),
                                       doc = *document](std::optional<std::filesystem::path> file) {
        if (alive.expired() || !file)
            return;
        try {
            doc.write(withFileExtension(*file, "pcm91preset"));
        } catch (const std::exception& error) {
            session_->setErrorText(error.what());
        }
    });
}

void LibraryPresetFiles::load(const PCMLibraryPreset& destination)
{
    if (!panels_)
        return;
    FilePanels::Request request;
    request.title = "Load Preset File";
    request.patterns = "*.pcm91preset;*.json";
    panels_->show(std::move(request), [this, alive = std::weak_ptr<int>(lifetime_),
                                       destination](std::optional<std::filesystem::path> file) {
        if (alive.expired() || !file)
            return;
        try {
            // Reading and confirming share the try block, so an exception from either is reported.
            auto document = PresetFileDocument::read(*file);
            if (confirm_)
                confirm_(destination, std::move(document));
        } catch (const std::exception& error) {
            session_->setErrorText(error.what());
        }
    });
}

} // namespace ostrel
