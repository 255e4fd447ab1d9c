/*
 * Turns an installer model into a picture without a window: `render` sets up JUCE and the queues,
 * `image` draws the view, and the result is encoded as PNG in memory.
 */
#include "installer/view/WindowSnapshot.h"

#include "installer/view/InstallerView.h"
#include "platform/FileIO.h"
#include "platform/SerialQueue.h"
#include "toolkit/JuceMainQueue.h"

namespace ostrel {

juce::Image WindowSnapshot::image(std::shared_ptr<InstallerModel> model)
{
    InstallerView view(std::move(model), nullptr);
    // Let whatever the model and the view still have queued run, as a window would.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(500);
    // Work run by the loop may have changed the model, so the view is brought up to date before
    // drawing.
    view.refresh();
    return view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
}

int WindowSnapshot::render(const std::string& path)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Image picture;
    {
        // Both queues end with this scope, while JUCE is still initialised.
        JuceMainQueue mainQueue;
        ThreadSerialQueue background("com.cantorel.installer.snapshot");
        picture = image(InstallerModel::createForCurrentUser(mainQueue, background, nullptr));
    }
    if (!picture.isValid())
        return 1;
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream(picture, png) || png.getDataSize() == 0)
        return 1;
    const auto* bytes = static_cast<const uint8_t*>(png.getData());
    return writeFileAtomically(path, std::span(bytes, png.getDataSize())) ? 1 : 0;
}

} // namespace ostrel
