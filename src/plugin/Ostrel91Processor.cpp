#include "plugin/Ostrel91Processor.h"

#include "plugin/Ostrel91Editor.h"
#include "plugin/Ostrel91JucePluginHost.h"
#include "plugin/shared/Ostrel91Bridge.h"

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace ostrel {

namespace {

// The snapshot parameter is a choice of slots: declared stepped, so hosts show its steps and never
// interpolate between two snapshots in its automation.
struct SteppedIntParameter final : juce::AudioParameterInt {
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

std::atomic<int> processorCounter{0};

// Every callback from the shared side comes through this trampoline. The context is a link that
// the processor detaches (under the lock) when it goes, on whatever thread the host destroys it;
// the shared side may still hold the context then, so links stay until the process ends.
struct ProcessorLink {
    std::recursive_mutex lock;
    Ostrel91Processor* processor = nullptr;
};

std::mutex linksLock;
std::map<void*, std::unique_ptr<ProcessorLink>>& links()
{
    static std::map<void*, std::unique_ptr<ProcessorLink>> all;
    return all;
}

ProcessorLink* makeLink(Ostrel91Processor* processor)
{
    auto link = std::make_unique<ProcessorLink>();
    link->processor = processor;
    std::lock_guard guard(linksLock);
    auto* raw = link.get();
    links().emplace(raw, std::move(link));
    return raw;
}

void detach(void* context)
{
    std::unique_lock guard(linksLock);
    const auto found = links().find(context);
    if (found == links().end())
        return;
    auto* link = found->second.get();
    guard.unlock();
    std::lock_guard linkGuard(link->lock);
    link->processor = nullptr;
}

template <class Call> void withProcessor(void* context, Call&& call)
{
    ProcessorLink* link = nullptr;
    {
        std::lock_guard guard(linksLock);
        const auto found = links().find(context);
        if (found == links().end())
            return;
        link = found->second.get();
    }
    std::lock_guard linkGuard(link->lock);
    if (link->processor)
        call(*link->processor);
}

void parameterChanged(void* context, int32_t index, double value, int32_t notifyHost)
{
    withProcessor(context,
                  [&](Ostrel91Processor& p) { p.parameterChangedFromInstance(index, value, notifyHost != 0); });
}

void snapshotNames(void* context, const char* text)
{
    withProcessor(context, [&](Ostrel91Processor& p) { p.snapshotNamesFromInstance(text); });
}

void stateChanged(void* context)
{
    withProcessor(context, [](Ostrel91Processor& p) { p.stateChangedFromInstance(); });
}

void previewStart(void* context, const float* left, const float* right, int32_t frameCount, double sampleRate)
{
    withProcessor(context, [&](Ostrel91Processor& p) { p.previewStartFromInstance(left, right, frameCount, sampleRate); });
}

void previewStop(void* context)
{
    withProcessor(context, [](Ostrel91Processor& p) { p.previewStopFromInstance(); });
}

int32_t hostIsProcessingNow(void* context)
{
    int32_t answer = 0;
    withProcessor(context, [&](Ostrel91Processor& p) { answer = p.hostIsProcessing() ? 1 : 0; });
    return answer;
}

constexpr juce::uint32 processingRecentMs = 200;
constexpr juce::uint32 previewReportMs = 1501;

// One list for the process, filled on first use.
const juce::StringArray& programNames()
{
    static const juce::StringArray names = [] {
        juce::StringArray list;
        for (int32_t i = 0; i < ostrel91_program_count(); ++i) {
            juce::MemoryBlock bytes;
            ostrel91_program_name(i, &bytes, [](void* destination, const void* utf8, int32_t length) {
                static_cast<juce::MemoryBlock*>(destination)->append(utf8, static_cast<size_t>(length));
            });
            list.add(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize())));
        }
        if (list.isEmpty())
            list.add("Ostrel 91");
        return list;
    }();
    return names;
}

} // namespace

Ostrel91Processor::Ostrel91Processor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      instanceNumber_(++processorCounter)
{
    ostrel91InstallJucePluginHost();
    const auto addParameter = [this](int index, std::unique_ptr<juce::RangedAudioParameter> parameter) {
        auto* raw = parameter.get();
        juce::AudioProcessor::addParameter(parameter.release());
        hostParameters_[size_t(index)] = raw;
        lastExchangedValues_[size_t(index)] = raw->getValue();
    };
    addParameter(0, std::make_unique<SteppedIntParameter>(
                        juce::ParameterID{"snapshot", 1}, "Snapshot", 0, 24, 0,
                        juce::AudioParameterIntAttributes()
                            .withStringFromValueFunction([this](int value, int) { return snapshotValueText(value); })
                            .withValueFromStringFunction([](const juce::String& text) {
                                const auto trimmed = text.trim();
                                return trimmed.equalsIgnoreCase("off") ? 0 : trimmed.getIntValue();
                            })));
    addParameter(1, std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"adjust", 1}, "ADJUST",
                                                                juce::NormalisableRange<float>(0.0f, 1.0f), 0.0f));
    addParameter(2, std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{"mix", 1}, "Mix",
                                                                juce::NormalisableRange<float>(0.0f, 1.0f), 1.0f));
    for (int n = 1; n <= 10; ++n)
        addParameter(2 + n, std::make_unique<juce::AudioParameterFloat>(
                                juce::ParameterID{"soft" + juce::String(n), 1}, "Soft Row " + juce::String(n),
                                juce::NormalisableRange<float>(0.0f, 1.0f), 0.0f));
    // The instance starts on the plug-in's message thread and may report its parameters at once,
    // while the host is still in this constructor: they exist before it is asked for.
    link_ = makeLink(this);
    instance_ = ostrel91_instance_create(instanceNumber_, link_, parameterChanged, previewStart, previewStop,
                                         snapshotNames, stateChanged, hostIsProcessingNow);
    startTimer(timerMilliseconds);
}

Ostrel91Processor::~Ostrel91Processor()
{
    stopTimer();
    // From here on no callback reaches this processor, whichever thread the host destroys it on.
    detach(link_);
    ostrel91_instance_destroy(instance_);
    swapPreview(nullptr);
}

const juce::String Ostrel91Processor::getName() const
{
    return JucePlugin_Name;
}

bool Ostrel91Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void Ostrel91Processor::prepareToPlay(double sampleRate, int)
{
    hostSampleRate_ = sampleRate > 0 ? sampleRate : 48000.0;
}

void Ostrel91Processor::releaseResources() {}

void Ostrel91Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Input and output share the buffer: the host's audio is already in place and passes
    // untouched. Only a preview is added on top.
    lastProcessMs_ = juce::Time::getMillisecondCounter();
    int expected = 0;
    if (!previewLock_.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return;
    if (preview_ != nullptr) {
        // Counted also once the preview has played to its end.
        deliveredFrames_ += buffer.getNumSamples();
        playhead_.mix(*preview_, hostSampleRate_.load(), buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                      buffer.getNumSamples());
    }
    previewLock_.store(0, std::memory_order_release);
}

std::unique_ptr<Ostrel91Preview> Ostrel91Processor::swapPreview(std::unique_ptr<Ostrel91Preview> next)
{
    // Held only to swap one pointer; the audio thread never waits for it.
    int expected = 0;
    while (!previewLock_.compare_exchange_weak(expected, 1, std::memory_order_acquire))
        expected = 0;
    std::swap(preview_, next);
    previewLock_.store(0, std::memory_order_release);
    return next;
}

void Ostrel91Processor::previewStartFromInstance(const float* left, const float* right, int frameCount,
                                                 double sampleRate)
{
    if (left == nullptr || right == nullptr || frameCount < 1)
        return;
    if (!previewCheckDone_)
        checkPreviewDelivery();
    previewFrameCount_ = frameCount;
    previewStartMs_ = juce::Time::getMillisecondCounter();
    previewCheckDone_ = false;
    deliveredFrames_ = 0;
    auto next = std::make_unique<Ostrel91Preview>();
    next->left.assign(left, left + frameCount);
    next->right.assign(right, right + frameCount);
    next->sampleRate = sampleRate > 0 ? sampleRate : 48000.0;
    next->serial = ++previewSerialCounter_;
    swapPreview(std::move(next));
}

void Ostrel91Processor::previewStopFromInstance()
{
    swapPreview(nullptr);
}

bool Ostrel91Processor::hostIsProcessing() const
{
    const juce::uint32 last = lastProcessMs_.load();
    return last != 0 && juce::Time::getMillisecondCounter() - last < processingRecentMs;
}

void Ostrel91Processor::checkPreviewDelivery()
{
    previewCheckDone_ = true;
    std::ostringstream rate;
    rate << hostSampleRate_.load();
    auto line = "Preview: " + std::to_string(deliveredFrames_.load()) + " of " + std::to_string(previewFrameCount_) +
                " frames went out through the plug-in after 1.5 s at " + rate.str() + " Hz";
    if (deliveredFrames_.load() == 0)
        line += " (the host did not process the plug-in)";
    ostrel91_instance_log(instance_, line.c_str());
}

juce::AudioProcessorEditor* Ostrel91Processor::createEditor()
{
    // JUCE takes ownership of the editor.
    return new Ostrel91Editor(*this);
}

int Ostrel91Processor::getNumPrograms()
{
    return programNames().size();
}

int Ostrel91Processor::shownProgram() const
{
    const int restored = restoredProgram_.load();
    return restored >= 0 ? restored : lastReportedProgram_.load();
}

int Ostrel91Processor::getCurrentProgram()
{
    return std::max(0, shownProgram());
}

void Ostrel91Processor::setCurrentProgram(int index)
{
    if (index < 0 || index >= getNumPrograms() || index == shownProgram())
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        ostrel91_instance_set_program(instance_, index);
    else
        pendingProgram_ = index;
}

const juce::String Ostrel91Processor::getProgramName(int index)
{
    const auto& names = programNames();
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

double Ostrel91Processor::savedValue(int index) const
{
    const auto i = size_t(index);
    // In this order: the tick marks a host move as known before it records it as exchanged, so a
    // value read as exchanged here is also read as known.
    const float exchanged = lastExchangedValues_[i].load();
    const bool known = valueIsKnown_[i].load();
    // The parameter's own atomic value, as the host's thread or the audio thread left it.
    const float value = hostParameters_[i]->getValue();
    if (known || std::abs(value - exchanged) > 1e-6f)
        return double(value);
    return std::numeric_limits<double>::quiet_NaN();
}

void Ostrel91Processor::getStateInformation(juce::MemoryBlock& destination)
{
    // The values of this moment, not of the last tick: a host saves on its own thread, right after
    // it set them or at the end of an automation pass.
    std::array<double, parameterCount> values{};
    for (int i = 0; i < parameterCount; ++i)
        values[size_t(i)] = savedValue(i);
    ostrel91_instance_copy_state(instance_, values.data(), parameterCount, shownProgram(), &destination,
                                 [](void* block, const void* bytes, int32_t length) {
                                     if (length > 0)
                                         static_cast<juce::MemoryBlock*>(block)->append(bytes, size_t(length));
                                 });
}

void Ostrel91Processor::setStateInformation(const void* data, int sizeInBytes)
{
    // The host reads the current program right after it set the state, before the shared side
    // has restored the sound on its main thread: it is shown the project's program until then.
    if (const int program = ostrel91_instance_set_state(instance_, data, sizeInBytes); program >= 0)
        restoredProgram_ = program;
}

void Ostrel91Processor::parameterChangedFromInstance(int index, double value, bool notifyHost)
{
    if (index < 0 || index >= parameterCount)
        return;
    auto* parameter = hostParameters_[size_t(index)];
    if (!notifyHost) {
        parameter->setValue(float(value));
    } else {
        if (!gestureOpen_[size_t(index)]) {
            parameter->beginChangeGesture();
            gestureOpen_[size_t(index)] = true;
        }
        parameter->setValueNotifyingHost(float(value));
        gestureDeadlineMs_[size_t(index)] = juce::Time::getMillisecondCounter() + gestureMilliseconds;
    }
    valueIsKnown_[size_t(index)] = true;
    lastExchangedValues_[size_t(index)] = parameter->getValue();
}

void Ostrel91Processor::snapshotNamesFromInstance(const char* text)
{
    {
        std::lock_guard guard(snapshotNamesLock_);
        snapshotNames_.clear();
        if (text != nullptr)
            snapshotNames_.addLines(juce::String::fromUTF8(text));
    }
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
}

void Ostrel91Processor::stateChangedFromInstance()
{
    updateHostDisplay(ChangeDetails().withNonParameterStateChanged(true));
}

juce::String Ostrel91Processor::snapshotValueText(int value) const
{
    if (value < 1)
        return "Off";
    juce::String text(value);
    std::lock_guard guard(snapshotNamesLock_);
    if (value <= snapshotNames_.size())
        if (const auto name = snapshotNames_[value - 1].trim(); name.isNotEmpty())
            text << " " << name;
    return text;
}

void Ostrel91Processor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (const int program = pendingProgram_.exchange(-1); program >= 0)
        ostrel91_instance_set_program(instance_, program);
    if (const int current = ostrel91_instance_current_program(instance_); current >= 0) {
        restoredProgram_ = -1;
        if (current != lastReportedProgram_.load()) {
            lastReportedProgram_ = current;
            updateHostDisplay(ChangeDetails().withProgramChanged(true));
        }
    }
    if (!previewCheckDone_ && now - previewStartMs_ >= previewReportMs)
        checkPreviewDelivery();
    for (int i = 0; i < parameterCount; ++i) {
        const auto index = size_t(i);
        const float value = hostParameters_[index]->getValue();
        if (std::abs(value - lastExchangedValues_[index].load()) > 1e-6f) {
            valueIsKnown_[index].store(true);
            lastExchangedValues_[index].store(value);
            ostrel91_instance_apply_parameter(instance_, i, value);
        }
        // Unsigned difference: the millisecond counter wraps.
        if (gestureOpen_[index] && juce::int32(now - gestureDeadlineMs_[index]) >= 0) {
            gestureOpen_[index] = false;
            hostParameters_[index]->endChangeGesture();
        }
    }
}

} // namespace ostrel

// The VST3 wrapper's factory for new instances; JUCE takes ownership.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ostrel::Ostrel91Processor();
}
