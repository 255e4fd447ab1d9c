/*
 * Runs the save and open file choosers and passes the chosen file to PCM91SnapshotSetPanels. Each
 * chooser lives in its own pointer, which also serves as the flag that it is showing, from launch
 * until a queued reset after its callback. Saving prepares its set before the panel appears, while
 * opening reads the file once it is chosen.
 */
#include "ui/commands/PCM91SnapshotSetPanelPresenter.h"

#include "editor/presentation/PCM91SnapshotSetPanels.h"
#include "editor/session/EditorSessionView.h"

namespace ostrel {

namespace {

juce::File toFile(const std::filesystem::path& path)
{
    return juce::File(juce::String::fromUTF8(path.string().c_str()));
}

std::filesystem::path toPath(const juce::File& file)
{
    return std::filesystem::path(file.getFullPathName().toStdString());
}

} // namespace

void PCM91SnapshotSetPanelPresenter::presentSave(EditorSessionView& session)
{
    // Each method tests only its own pointer, so a save and an open panel can be up together.
    if (activeSave_)
        return;
    auto request = PCM91SnapshotSetPanels::prepareSave(session);
    if (!request)
        return;
    const auto start = toFile(request->folder / request->proposedFileName);
    activeSave_ = std::make_unique<juce::FileChooser>("Save Snapshot Set", start, "*.pcm91snapshots;*.json");
    // The callback carries the set by value, since `request` is gone by the time the user chooses.
    auto set = std::move(request->set);
    activeSave_->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [this, &session, set](const juce::FileChooser& chooser) {
                                 const auto chosen = chooser.getResult();
                                 // A cancelled panel yields an empty file, and nothing is written.
                                 if (chosen != juce::File())
                                     PCM91SnapshotSetPanels::save(session, set, toPath(chosen));
                                 // The callback still runs inside the chooser, so destroying it
                                 // here would pull it from under its own call; a later message
                                 // does it.
                                 juce::MessageManager::callAsync([this] { activeSave_.reset(); });
                             });
}

void PCM91SnapshotSetPanelPresenter::presentOpen(EditorSessionView& session,
                                                 std::function<void()> didLoadPreset)
{
    if (activeOpen_)
        return;
    const auto folder = PCM91SnapshotSetPanels::openFolder(session);
    if (!folder)
        return;
    activeOpen_ = std::make_unique<juce::FileChooser>("Open Snapshot Set", toFile(*folder), "*");
    activeOpen_->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [this, &session, didLoadPreset](const juce::FileChooser& chooser) {
                                 const auto chosen = chooser.getResult();
                                 // Queued ahead of the early return so that a cancelled panel is
                                 // released too; otherwise the test at the top would refuse every
                                 // later request.
                                 juce::MessageManager::callAsync([this] { activeOpen_.reset(); });
                                 if (chosen == juce::File())
                                     return;
                                 if (PCM91SnapshotSetPanels::openChosen(session, toPath(chosen)) && didLoadPreset)
                                     didLoadPreset();
                             });
}

} // namespace ostrel
