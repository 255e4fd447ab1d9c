#include "plugin/Ostrel91Processor.h"

#include "plugin/Ostrel91Editor.h"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// The record a new instance saves: format 1 at the editor's normal scale; sorted keys, compact.
std::string initialState()
{
    nlohmann::json record;
    record["editorScale"] = 1.0;
    record["format"] = 1;
    return record.dump();
}

} // namespace

Ostrel91Processor::Ostrel91Processor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      state_(initialState())
{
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

void Ostrel91Processor::prepareToPlay(double, int) {}

void Ostrel91Processor::releaseResources() {}

void Ostrel91Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Input and output share the buffer, so the host's audio is already in place. Any output
    // channel without an input would hold garbage: silence it.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* Ostrel91Processor::createEditor()
{
    // JUCE takes ownership of the editor.
    return new Ostrel91Editor(*this);
}

void Ostrel91Processor::getStateInformation(juce::MemoryBlock& destination)
{
    std::lock_guard lock(stateLock_);
    destination.replaceAll(state_.data(), state_.size());
}

void Ostrel91Processor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 0)
        return;
    std::lock_guard lock(stateLock_);
    state_.assign(static_cast<const char*>(data), static_cast<size_t>(sizeInBytes));
}

} // namespace ostrel

// The VST3 wrapper's factory for new instances; JUCE takes ownership.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ostrel::Ostrel91Processor();
}
