#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace ostrel {

// A stream of bytes in memory, as a host hands one to a plug-in to save its state into. (The
// interface's own destructor is not virtual: COM objects go by release().)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class MemoryStream final : public Steinberg::IBStream {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IBStream_iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid)) {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // Owned by the test, never by the plug-in.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 count, Steinberg::int32* done) override
    {
        const auto n = std::clamp<Steinberg::int64>(Steinberg::int64(bytes.size()) - position, 0, count);
        std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        if (done)
            *done = Steinberg::int32(n);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 count, Steinberg::int32* done) override
    {
        if (count < 0)
            return Steinberg::kInvalidArgument;
        if (size_t(position) + size_t(count) > bytes.size())
            bytes.resize(size_t(position) + size_t(count));
        std::memcpy(bytes.data() + position, buffer, size_t(count));
        position += count;
        if (done)
            *done = count;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 to, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const Steinberg::int64 base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? Steinberg::int64(bytes.size()) : 0;
        if (base + to < 0)
            return Steinberg::kInvalidArgument;
        position = base + to;
        if (result)
            *result = position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* at) override
    {
        if (at)
            *at = position;
        return Steinberg::kResultOk;
    }

    std::string bytes;
    Steinberg::int64 position = 0;
};
#pragma GCC diagnostic pop

// The plug-in's component state, asked for as a host that is not JUCE asks for it: straight from
// the plug-in's VST3 component, on the calling thread, without the toolkit's message-thread lock.
inline std::string componentState(juce::AudioPluginInstance& plugin)
{
    struct Visitor final : juce::ExtensionsVisitor {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions(visitor);
    auto* component = visitor.component;
    MemoryStream stream;
    if (component == nullptr || component->getState(&stream) != Steinberg::kResultOk)
        return {};
    return stream.bytes;
}

// The plug-in's own record inside its component state: up to the private data that JUCE's VST3
// wrapper appends after a zero.
inline std::string recordOfComponent(const std::string& component)
{
    return component.substr(0, component.find('\0'));
}

// The component state inside the host's state of a plug-in, as JUCE's host keeps it.
inline std::string componentOf(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr ||
        !component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()))
        return {};
    return {static_cast<const char*>(component.getData()), component.getSize()};
}

// The host's state of a plug-in (as JUCE's host keeps it) with `component` as its component state.
inline juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostState, const std::string& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
    auto* element = xml ? xml->getChildByName("IComponent") : nullptr;
    if (element == nullptr)
        return {};
    element->deleteAllChildElements();
    element->addTextElement(juce::MemoryBlock(component.data(), component.size()).toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

} // namespace ostrel
