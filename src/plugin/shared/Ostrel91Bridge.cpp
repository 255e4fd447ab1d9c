#include "plugin/shared/Ostrel91Bridge.h"

#include "editor/session/EditorSessionViewAdapter.h"
#include "plugin/shared/Ostrel91PluginHost.h"
#include "plugin/shared/Ostrel91Automation.h"
#include "plugin/shared/Ostrel91PluginInstance.h"
#include "plugin/shared/Ostrel91PluginState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>

namespace ostrel {

namespace {

// The opaque handle: the processor's callbacks, the state cache that host threads share, and the
// instance, built on the main thread the first time something needs it.
struct Ostrel91InstanceBox {
    int32_t instanceNumber = 0;
    Ostrel91HostCallbacks callbacks;
    std::shared_ptr<Ostrel91StateCache> stateCache = std::make_shared<Ostrel91StateCache>();
    std::shared_ptr<Ostrel91PluginHost> host;
    std::shared_ptr<Ostrel91PluginInstance> created;
    // The reference the caller owns from create to destroy.
    std::shared_ptr<Ostrel91InstanceBox> callerReference;
    // Editor views handed out and not yet released.
    std::list<std::shared_ptr<void>> views;

    Ostrel91PluginInstance* instance()
    {
        if (!created && host)
            created = Ostrel91PluginInstance::create(instanceNumber, callbacks, stateCache, host);
        return created.get();
    }
};

Ostrel91InstanceBox* boxOf(void* handle)
{
    return static_cast<Ostrel91InstanceBox*>(handle);
}

// On the main thread the work runs at once; from another thread it is queued there and holds the
// box, so the caller may let go of its own copies at once.
void runOnMain(const std::shared_ptr<Ostrel91InstanceBox>& box, std::function<void(Ostrel91InstanceBox&)> work)
{
    if (!box->host)
        return;
    auto& queue = box->host->mainQueue();
    if (queue.isMainThread()) {
        work(*box);
        return;
    }
    queue.async([box, work = std::move(work)] { work(*box); });
}

std::shared_ptr<Ostrel91InstanceBox> strongBox(void* handle)
{
    auto* box = boxOf(handle);
    return box ? box->callerReference : nullptr;
}

// The host reads its parameters and its program back as soon as it has handed the state over,
// before the main thread has applied it: the values the project saved go back to the processor at
// once and silently, on the host's thread, and the program is returned. Only the record is read
// here; nothing of the instance is touched.
int32_t handBackSavedHostValues(const Ostrel91InstanceBox& box, const std::vector<uint8_t>& bytes)
{
    std::optional<Ostrel91PluginState> state;
    try {
        state = Ostrel91PluginState::decode(bytes);
    } catch (const std::exception&) {
        return -1; // the main thread reports it
    }
    if (state->loadPreset)
        return -1;
    const auto& callbacks = box.callbacks;
    if (callbacks.parameterChanged && state->hostParameters) {
        const auto& values = *state->hostParameters;
        for (size_t i = 0; i < values.size() && i < static_cast<size_t>(Ostrel91Automation::parameterCount); ++i)
            if (values[i])
                callbacks.parameterChanged(callbacks.context, static_cast<int32_t>(i), std::clamp(*values[i], 0.0, 1.0),
                                           0);
    }
    const auto program = state->hostProgram.value_or(-1);
    return program < static_cast<int64_t>(ostrel91ProgramList().size()) ? static_cast<int32_t>(program) : -1;
}

double roundedHalfAway(double value)
{
    return std::round(value);
}

} // namespace

std::shared_ptr<Ostrel91PluginInstance> ostrel91InstanceForHandle(void* handle)
{
    auto* box = boxOf(handle);
    return box && box->callerReference ? box->created : nullptr;
}

} // namespace ostrel

using namespace ostrel;

extern "C" {

void* ostrel91_instance_create(int32_t instanceNumber, void* context, ostrel91_parameter_changed parameterChanged,
                               ostrel91_preview_start previewStart, ostrel91_preview_stop previewStop,
                               ostrel91_snapshot_names snapshotNames, ostrel91_state_changed stateChanged,
                               ostrel91_host_is_processing hostIsProcessing)
{
    auto box = std::make_shared<Ostrel91InstanceBox>();
    box->instanceNumber = instanceNumber;
    box->callbacks = {context,       parameterChanged, previewStart,    previewStop,
                      snapshotNames, stateChanged,     hostIsProcessing};
    box->host = Ostrel91PluginHost::current();
    box->callerReference = box;
    runOnMain(box, [](Ostrel91InstanceBox& b) { b.instance(); });
    return box.get();
}

void ostrel91_instance_destroy(void* handle)
{
    auto* raw = boxOf(handle);
    if (!raw)
        return;
    auto box = std::move(raw->callerReference);
    if (!box)
        return;
    const auto shutdown = [](Ostrel91InstanceBox& b) {
        if (auto instance = std::move(b.created))
            instance->shutdown();
        b.views.clear();
    };
    if (box->host)
        runOnMain(box, shutdown);
    else
        shutdown(*box);
}

void* ostrel91_instance_create_view(void* handle, void* editorContext, ostrel91_resize_request requestResize)
{
    auto box = strongBox(handle);
    if (!box)
        return nullptr;
    auto* instance = box->instance();
    // Without an instance there is nothing to show: the editor stays empty.
    if (!instance)
        return nullptr;
    instance->requestEditorSize = nullptr;
    if (requestResize)
        instance->requestEditorSize = [editorContext, requestResize](double width, double height) {
            requestResize(editorContext, width, height);
        };
    std::shared_ptr<void> view;
    if (box->host->setup().makeEditorView)
        view = box->host->setup().makeEditorView(box->created);
    if (!view)
        view = std::make_shared<int>(0); // a headless host's token
    box->views.push_back(view);
    return view.get();
}

void ostrel91_view_release(void* handle, void* view)
{
    auto* box = boxOf(handle);
    if (box && box->created) {
        box->created->requestEditorSize = nullptr;
        box->created->targetUnderMouse = nullptr;
    }
    if (box && view)
        box->views.remove_if([view](const auto& entry) { return entry.get() == view; });
}

void ostrel91_instance_editor_size(void* handle, double* width, double* height)
{
    double scale = 1.0;
    if (auto box = strongBox(handle))
        if (auto* instance = box->instance())
            scale = instance->editorScale();
    if (width)
        *width = roundedHalfAway(Ostrel91PluginInstance::designWidth * scale);
    if (height)
        *height = roundedHalfAway(Ostrel91PluginInstance::designHeight * scale);
}

void ostrel91_editor_limits(double* minWidth, double* minHeight, double* maxWidth, double* maxHeight)
{
    if (minWidth)
        *minWidth = roundedHalfAway(Ostrel91PluginInstance::designWidth * Ostrel91PluginInstance::minimumScale);
    if (minHeight)
        *minHeight = roundedHalfAway(Ostrel91PluginInstance::designHeight * Ostrel91PluginInstance::minimumScale);
    if (maxWidth)
        *maxWidth = roundedHalfAway(Ostrel91PluginInstance::designWidth * Ostrel91PluginInstance::maximumScale);
    if (maxHeight)
        *maxHeight = roundedHalfAway(Ostrel91PluginInstance::designHeight * Ostrel91PluginInstance::maximumScale);
}

void ostrel91_instance_copy_state(void* handle, const double* hostValues, int32_t hostValueCount, int32_t hostProgram,
                                  void* destination, ostrel91_state_writer writer)
{
    auto* box = boxOf(handle);
    if (!box || !writer)
        return;
    // The host is saving: bring the sound up to date when this is the main thread, but report
    // nothing, or the project would read as changed right after its save. Elsewhere the sound is
    // the main thread's last refresh, and the host's values are the processor's own of this moment.
    if (box->host && box->host->mainQueue().isMainThread())
        if (auto* instance = box->instance())
            instance->refreshState(false);
    std::vector<std::optional<double>> values;
    if (hostValues)
        for (int32_t i = 0; i < hostValueCount; ++i)
            values.push_back(std::isfinite(hostValues[i]) ? std::optional(std::clamp(hostValues[i], 0.0, 1.0))
                                                          : std::nullopt);
    const auto bytes = box->stateCache->bytes(values, hostProgram);
    const auto length = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
    writer(destination, bytes.data(), length);
}

int32_t ostrel91_instance_set_state(void* handle, const void* bytes, int32_t length)
{
    auto box = strongBox(handle);
    if (!box || !bytes || length < 1)
        return -1;
    // Refused before a byte of it is read, on the host's thread as on the main thread.
    if (static_cast<size_t>(length) > Ostrel91PluginState::maximumBytes) {
        runOnMain(box, [length](Ostrel91InstanceBox& b) {
            if (auto* instance = b.instance())
                instance->refuseOversizedState(static_cast<size_t>(length));
        });
        return -1;
    }
    const auto* first = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> copy(first, first + length);
    const auto generation = box->stateCache->setFromHost(copy);
    const auto program = handBackSavedHostValues(*box, copy);
    runOnMain(box, [copy = std::move(copy), generation](Ostrel91InstanceBox& b) {
        // A state the host has replaced since is never applied over the newer one.
        if (!b.stateCache->beginApplying(generation))
            return;
        if (auto* instance = b.instance())
            instance->applyState(copy);
    });
    return program;
}

int32_t ostrel91_program_count(void)
{
    return static_cast<int32_t>(ostrel91ProgramList().size());
}

void ostrel91_program_name(int32_t index, void* context, ostrel91_name_callback callback)
{
    const auto& list = ostrel91ProgramList();
    if (!callback || index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const auto& preset = list[static_cast<size_t>(index)];
    const auto name = PCMLibraryPreset::locationLabel(preset.bank, preset.program) + " " + preset.name;
    callback(context, name.data(), static_cast<int32_t>(name.size()));
}

int32_t ostrel91_instance_current_program(void* handle)
{
    auto* box = boxOf(handle);
    if (!box || !box->created)
        return -1;
    return box->created->currentProgramIndex();
}

void ostrel91_instance_set_program(void* handle, int32_t index)
{
    if (auto box = strongBox(handle))
        if (auto* instance = box->instance())
            instance->selectProgram(index);
}

void ostrel91_instance_apply_parameter(void* handle, int32_t index, double value)
{
    if (auto box = strongBox(handle))
        if (auto* instance = box->instance())
            instance->automation().apply(index, value);
}

int32_t ostrel91_instance_parameter_under_mouse(void* handle)
{
    auto* box = boxOf(handle);
    if (!box || !box->created)
        return -1;
    return box->created->parameterUnderMouse();
}

void ostrel91_instance_log(void* handle, const char* line)
{
    auto box = strongBox(handle);
    if (!box || !line)
        return;
    runOnMain(box, [text = std::string(line)](Ostrel91InstanceBox& b) {
        if (b.created)
            b.created->sessionView()->log(text);
    });
}

} // extern "C"
