/*
 * Stacks the banner above the editor's content for one plug-in instance and keeps both in step
 * with the instance's control. The constructor hands the content its services from the host and
 * the instance, then observes the control's state. A change is posted to the main queue, where
 * controlDidChange() updates the banner, enables or dims the content and redoes the layout if
 * needed. The content is started separately, once the view has a native window.
 */
#include "plugin/editor/Ostrel91PluginRootView.h"

#include "editor/controls/PCM91Palette.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "platform/DesktopOpener.h"
#include "plugin/editor/Ostrel91ControlBanner.h"
#include "plugin/shared/Ostrel91Control.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/main/ContentView.h"

namespace ostrel {

namespace {

const juce::Colour darkestBackground = PCM91Theme::colour(PCM91Palette::backgroundDeep);
constexpr float dimmedOpacity = 0.55f;

// A guide of the plug-in's bundle: Contents/Resources/Documentation/<name>.pdf, else
// Contents/Resources/<name>.pdf; no guide found, nothing happens.
void openGuide(const std::string& name)
{
    // In a plug-in JUCE gives the plug-in's own binary here, not the host's. Two levels up from
    // Contents/<architecture>/<binary> is Contents.
    const auto module = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto resources = module.getParentDirectory().getParentDirectory().getChildFile("Resources");
    for (const auto& file : {resources.getChildFile("Documentation").getChildFile(name + ".pdf"),
                             resources.getChildFile(name + ".pdf")})
        if (file.existsAsFile()) {
            DesktopOpener::openURI(juce::URL(file).toString(false).toStdString());
            return;
        }
}

} // namespace

Ostrel91PluginRootView::Ostrel91PluginRootView(std::shared_ptr<Ostrel91PluginInstance> instance)
    : instance_(std::move(instance))
{
    auto host = Ostrel91PluginHost::current();
    std::weak_ptr<Ostrel91InstanceControl> control = instance_->controlPointer();
    // The callback holds the control weakly and locks it just for the click, so it does not itself
    // keep the control alive.
    banner_ = std::make_unique<Ostrel91ControlBanner>(instance_->controlPointer(), [host, control] {
        if (auto c = control.lock(); c && host)
            host->coordinator().activate(c);
    });
    addChildComponent(*banner_);

    ContentView::Services services;
    services.session = instance_->sessionView();
    services.presentation = instance_->presentationPointer();
    services.defaults = host->setup().session.defaults;
    services.mainQueue = &host->mainQueue();
    services.flavor = EditorFlavor::plugin;
    services.openGuide = openGuide;
    services.startupSearchInterval = host->setup().startupSearchInterval;
    content_ = std::make_unique<ContentView>(std::move(services));
    addAndMakeVisible(*content_);

    std::weak_ptr<int> alive = lifetime_;
    auto* queue = &host->mainQueue();
    // The queued job reads the control's state when it runs, so several quick changes end on the
    // latest one. The alive token is tested before the view is touched, so a job that outlives the
    // view does nothing.
    controlObservation_ = instance_->control().stateStorage.sink([this, alive, queue](const auto&) {
        queue->async([this, alive] {
            if (!alive.expired())
                controlDidChange();
        });
    });
    controlDidChange();
}

Ostrel91PluginRootView::~Ostrel91PluginRootView()
{
    controlObservation_ = {};
}

bool Ostrel91PluginRootView::isBannerShown() const
{
    return banner_->isVisible();
}

void Ostrel91PluginRootView::controlDidChange()
{
    const bool shown = banner_->update();
    const bool live = instance_->control().isActiveOrStarting();
    content_->setEnabled(live);
    content_->setAlpha(live ? 1.0f : dimmedOpacity);
    // Layout depends on the banner's visibility: in a view 600 high the content gets 536 with the
    // banner and 600 without.
    if (banner_->isVisible() != shown) {
        banner_->setVisible(shown);
        resized();
    }
}

void Ostrel91PluginRootView::paint(juce::Graphics& g)
{
    // Dimmed content is drawn at 0.55 opacity, so this colour shows through it.
    g.fillAll(darkestBackground);
}

void Ostrel91PluginRootView::resized()
{
    auto area = getLocalBounds();
    if (banner_->isVisible())
        banner_->setBounds(area.removeFromTop(Ostrel91ControlBanner::preferredHeight));
    content_->setBounds(area);
}

void Ostrel91PluginRootView::parentHierarchyChanged()
{
    // Keys reach the editor once it sits in the host's window.
    if (!started_ && getPeer() != nullptr) {
        // Set before start(), so later moves in the hierarchy, or one caused by start() itself, do
        // not start the content again.
        started_ = true;
        content_->start();
    }
}

} // namespace ostrel
