#pragma once

#include "editor/preview/IRPreviewAudioOutput.h"
#include "editor/preview/IRPreviewClip.h"
#include "editor/preview/IRPreviewLibrary.h"
#include "editor/preview/IRPreviewSample.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/SerialQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class UserDefaults;

// What the preview player uses of the world, so that tests and the plug-in can hand in their own.
struct IRPreviewPlayerEnvironment {
    MainQueue* mainQueue = nullptr;               // required
    std::shared_ptr<UserDefaults> defaults;       // required: the program's settings
    std::shared_ptr<IRPreviewAudioOutput> output; // required: the machine's audio output
    // The impulse-response index; empty: IRPreviewLibrary::shared().
    std::function<std::optional<IRPreviewLibrary>()> library;
    // Where a built-in sample's file is; empty: the editor's resource bundle.
    std::function<std::optional<std::filesystem::path>(IRPreviewSample)> sampleResource;
    // The render queue; empty: a thread of its own.
    std::function<std::unique_ptr<SerialQueue>(std::string label)> makeRenderQueue;
};

// Auditions factory presets: renders the preview sample through the preset's measured impulse
// response off the main thread and plays the result. Keeps its settings in the user defaults,
// caches the decoded sample and the wet signals of the last twelve presets heard, and drops every
// request that a newer one or a stop has overtaken. Main thread only, except the render queue,
// which sees copies of its inputs and the lock-guarded number of the latest request.
class IRPreviewPlayer final : public ObservableObject, public std::enable_shared_from_this<IRPreviewPlayer> {
public:
    static constexpr const char* enabledKey = "pcm91IRPreviewEnabled";
    static constexpr const char* wetMixKey = "pcm91IRPreviewWetMix";
    static constexpr const char* samplePathKey = "pcm91IRPreviewSamplePath";
    static constexpr const char* builtInSampleKey = "pcm91IRPreviewBuiltInSample";
    static constexpr double defaultWetMix = 0.35;
    static constexpr size_t wetCacheLimit = 12;

    static constexpr const char* noImpulseResponseProblem = "No impulse response: only factory presets have one.";
    static constexpr const char* noSampleProblem = "No preview sample: choose one in the Library.";

    static std::shared_ptr<IRPreviewPlayer> create(IRPreviewPlayerEnvironment environment);

    // The process's one player, made on first use by the maker the program installed; nothing in a
    // process that installed none.
    static std::shared_ptr<IRPreviewPlayer> shared();
    static void installShared(std::function<std::shared_ptr<IRPreviewPlayer>()> make);

    ~IRPreviewPlayer() override;

    // ---- Published state (announced before each change)
    bool isEnabled() const { return isEnabled_; }
    double wetMix() const { return wetMix_; }
    const std::optional<std::filesystem::path>& customSampleURL() const { return customSampleURL_; }
    IRPreviewSample builtInSample() const { return builtInSample_; }
    bool isPlaying() const { return isPlaying_; }
    const std::optional<std::string>& lastProblem() const { return lastProblem_; }

    // Both persist the setting; switching off also stops.
    void setEnabled(bool enabled);
    void setWetMix(double wetMix);

    // The custom sample's file name without extension, else the built-in sample's title.
    std::string sampleTitle() const;
    std::optional<std::filesystem::path> currentSampleURL() const;

    // Starts rendering a factory preset (logical bank 0-8, program 0-49); true when a render
    // started. A refused request overtakes nothing: what sounds goes on.
    bool preview(uint8_t bank, uint8_t program);
    // Silences the preview and overtakes every request in flight.
    void stop();
    void useBuiltInSample(IRPreviewSample sample);
    // A file the user chose, already checked with previewSampleProblem.
    void useCustomSample(const std::filesystem::path& file);
    // Forgets a custom sample whose file is gone.
    void validateCustomSample();

    // Where progress and failure lines go; the host window passes them to its session's log.
    void setLog(std::function<void(const std::string&)> log);

    // In the plug-in: offers the output clip to the instance that controls the device; true when it
    // plays it through the host, so the sound device is not used.
    void setRouteThroughPlugin(std::function<bool(const IRPreviewClip&)> route);
    // In the plug-in: every stop also stops what the host plays.
    void setStopThroughPlugin(std::function<void()> stop);

    // The keys of the cached wet signals, oldest first; whether a decoded sample is cached.
    std::vector<int64_t> cachedWetKeys() const;
    const std::optional<std::filesystem::path>& cachedSampleSource() const { return sampleSource_; }

    const std::optional<IRPreviewLibrary>& library() const { return library_; }

private:
    struct ConstructionKey {};
    struct LatestRequest {
        std::mutex mutex;
        int64_t value = 0;
        void store(int64_t request)
        {
            std::lock_guard lock(mutex);
            value = request;
        }
        bool isCurrent(int64_t token)
        {
            std::lock_guard lock(mutex);
            return value == token;
        }
    };
    struct Outcome;

public:
    IRPreviewPlayer(ConstructionKey, IRPreviewPlayerEnvironment environment);

private:
    void logLine(const std::string& line) const;
    void forgetSample();
    void completeRender(Outcome outcome);
    void storeWet(int64_t key, std::shared_ptr<const IRPreviewClip> clip);
    void play(std::shared_ptr<const IRPreviewClip> clip);
    void playbackFinished(int64_t token);

    IRPreviewPlayerEnvironment environment_;
    MainQueue& queue_;

    Published<bool> isEnabled_{this, false};
    Published<double> wetMix_{this, defaultWetMix};
    Published<std::optional<std::filesystem::path>> customSampleURL_{this};
    Published<IRPreviewSample> builtInSample_{this, IRPreviewSample::snare};
    Published<bool> isPlaying_{this, false};
    Published<std::optional<std::string>> lastProblem_{this};

    std::function<void(const std::string&)> log_;
    std::function<bool(const IRPreviewClip&)> routeThroughPlugin_;
    std::function<void()> stopThroughPlugin_;
    std::optional<IRPreviewLibrary> library_;
    std::unique_ptr<SerialQueue> renderQueue_;
    std::shared_ptr<const IRPreviewClip> sample_;
    std::optional<std::filesystem::path> sampleSource_;
    std::vector<std::pair<int64_t, std::shared_ptr<const IRPreviewClip>>> wetCache_;
    int64_t request_ = 0;
    std::shared_ptr<LatestRequest> latestRequest_ = std::make_shared<LatestRequest>();
    WorkItem pluginPlayback_;
};

// The label's and the controls' percentage of a wet proportion: whole, halves away from zero.
long long wholePercent(double proportion);

} // namespace ostrel
