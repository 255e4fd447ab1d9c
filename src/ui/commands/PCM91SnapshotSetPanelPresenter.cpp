#include "ui/commands/PCM91SnapshotSetPanelPresenter.h"

#include "editor/presentation/PCM91SnapshotSetPanels.h"
#include "editor/session/EditorSession.h"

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

void PCM91SnapshotSetPanelPresenter::presentSave(const std::shared_ptr<EditorSession>& session)
{
    if (!session || activeSave_)
        return;
    auto request = PCM91SnapshotSetPanels::prepareSave(*session);
    if (!request)
        return;
    const auto start = toFile(request->folder / request->proposedFileName);
    activeSave_ = std::make_unique<juce::FileChooser>("Save Snapshot Set", start, "*.pcm91snapshots;*.json");
    std::weak_ptr<EditorSession> weak = session;
    auto set = std::move(request->set);
    activeSave_->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [this, weak, set](const juce::FileChooser& chooser) {
                                 const auto chosen = chooser.getResult();
                                 auto alive = weak.lock();
                                 if (alive && chosen != juce::File())
                                     PCM91SnapshotSetPanels::save(*alive, set, toPath(chosen));
                                 juce::MessageManager::callAsync([this] { activeSave_.reset(); });
                             });
}

void PCM91SnapshotSetPanelPresenter::presentOpen(const std::shared_ptr<EditorSession>& session,
                                                 std::function<void()> didLoadPreset)
{
    if (!session || activeOpen_)
        return;
    const auto folder = PCM91SnapshotSetPanels::openFolder(*session);
    if (!folder)
        return;
    activeOpen_ = std::make_unique<juce::FileChooser>("Open Snapshot Set", toFile(*folder), "*");
    std::weak_ptr<EditorSession> weak = session;
    activeOpen_->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [this, weak, didLoadPreset](const juce::FileChooser& chooser) {
                                 const auto chosen = chooser.getResult();
                                 juce::MessageManager::callAsync([this] { activeOpen_.reset(); });
                                 auto alive = weak.lock();
                                 if (!alive || chosen == juce::File())
                                     return;
                                 if (PCM91SnapshotSetPanels::openChosen(*alive, toPath(chosen)) && didLoadPreset)
                                     didLoadPreset();
                             });
}

} // namespace ostrel
