/*
 * Renders a sample through a preset's impulse response on a background queue and plays the result,
 * with a rising request number tying the steps together. preview() raises the number and queues a
 * render that works on copies; the outcome returns through the main queue to completeRender(),
 * which fills the caches and passes the clip to play(). Each of these later steps carries the
 * number as a token and gives up once a newer preview() or a stop() has raised it. Settings are
 * read from the user defaults at construction and written back as they change.
 */
#include "editor/preview/IRPreviewPlayer.h"

#include "editor/preview/IRPreviewError.h"
#include "editor/preview/IRPreviewRenderResult.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

#include <fmt/format.h>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// The mutex guards both the maker and the player, so that exchanging one and dropping the other is
// a single step.
struct SharedPlayer {
    std::mutex mutex;
    std::function<std::shared_ptr<IRPreviewPlayer>()> make;
    std::shared_ptr<IRPreviewPlayer> player;
};

SharedPlayer& sharedPlayer()
{
    static SharedPlayer shared;
    return shared;
}

} // namespace

// A proportion of 0.125 becomes 12.5 and rounds to 13, -0.125 to -13. The finite check follows the
// multiplication, so a huge proportion that overflows to infinity gives 0 as well.
long long wholePercent(double proportion)
{
    const double percent = proportion * 100.0;
    if (!std::isfinite(percent))
        return 0;
    // The clamp keeps the value well within long long; llround has no defined result for one that
    // does not fit.
    return std::llround(std::clamp(percent, -1.0e15, 1.0e15));
}

// What a render job hands back to the main thread.
struct IRPreviewPlayer::Outcome {
    int64_t token = 0;
    std::variant<std::monostate, IRPreviewRenderResult, std::string> value; // overtaken, result, error
    std::string label;
    Seconds start = 0;
    fs::path sampleURL;
    int64_t key = 0;
};

// The player must be owned by a shared_ptr: its callbacks hold weak_from_this(), which would be
// empty otherwise, and every result would be dropped.
std::shared_ptr<IRPreviewPlayer> IRPreviewPlayer::create(IRPreviewPlayerEnvironment environment)
{
    auto player = std::make_shared<IRPreviewPlayer>(ConstructionKey{}, std::move(environment));
    player->validateCustomSample();
    return player;
}

std::shared_ptr<IRPreviewPlayer> IRPreviewPlayer::shared()
{
    auto& shared = sharedPlayer();
    std::lock_guard lock(shared.mutex);
    // The maker runs under the lock, so two first callers cannot make two players. It must not
    // call shared() or installShared() itself, since the mutex is not recursive.
    if (!shared.player && shared.make)
        shared.player = shared.make();
    return shared.player;
}

void IRPreviewPlayer::installShared(std::function<std::shared_ptr<IRPreviewPlayer>()> make)
{
    std::shared_ptr<IRPreviewPlayer> previous;
    {
        auto& shared = sharedPlayer();
        std::lock_guard lock(shared.mutex);
        shared.make = std::move(make);
        // Moving out leaves the shared pointer null, which makes the next shared() call the new
        // maker.
        previous = std::move(shared.player);
    }
    // Released outside the lock: its render thread may still be finishing.
}

IRPreviewPlayer::IRPreviewPlayer(ConstructionKey, IRPreviewPlayerEnvironment environment)
    : environment_(std::move(environment)),
      queue_(environment_.mainQueue ? *environment_.mainQueue
                                    : throw std::invalid_argument("The preview player needs a main queue."))
{
    // The main queue is checked earlier, in the initialiser list, because the queue_ reference has
    // to be bound there.
    if (!environment_.defaults || !environment_.output)
        throw std::invalid_argument("The preview player needs the user defaults and an audio output.");
    auto& defaults = *environment_.defaults;
    isEnabled_.set(defaults.boolValue(enabledKey, false));
    wetMix_.set(defaults.doubleValue(wetMixKey, defaultWetMix));
    if (const auto path = defaults.stringValue(samplePathKey))
        customSampleURL_.set(fs::path(*path));
    // A stored name that matches no built-in sample falls back to the snare.
    if (const auto raw = defaults.stringValue(builtInSampleKey))
        builtInSample_.set(irPreviewSampleFromRawValue(*raw).value_or(IRPreviewSample::snare));
    library_ = environment_.library ? environment_.library() : IRPreviewLibrary::shared();
    const auto label = Logger::subsystem() + ".irpreview";
    renderQueue_ =
        environment_.makeRenderQueue ? environment_.makeRenderQueue(label) : std::make_unique<ThreadSerialQueue>(label);
}

IRPreviewPlayer::~IRPreviewPlayer()
{
    // A render under way stops at its next checkpoint instead of holding up the queue's end.
    latestRequest_->store(request_ + 1);
    renderQueue_.reset();
    pluginPlayback_.cancel();
}

void IRPreviewPlayer::setEnabled(bool enabled)
{
    isEnabled_.set(enabled);
    environment_.defaults->set(enabledKey, enabled);
    if (!enabled)
        stop();
}

// A value that is not finite changes the current mix but is not saved, so the stored setting stays
// the last finite one.
void IRPreviewPlayer::setWetMix(double wetMix)
{
    // Not clamped here: the mix clamps, and the wet signals do not depend on it.
    wetMix_.set(wetMix);
    if (std::isfinite(wetMix))
        environment_.defaults->set(wetMixKey, wetMix);
}

// Only the last extension goes: "kick.take2.wav" shows as "kick.take2".
std::string IRPreviewPlayer::sampleTitle() const
{
    if (customSampleURL_.get())
        return customSampleURL_.get()->stem().string();
    return std::string(rawValue(builtInSample_));
}

std::optional<fs::path> IRPreviewPlayer::currentSampleURL() const
{
    if (customSampleURL_.get())
        return customSampleURL_.get();
    return environment_.sampleResource ? environment_.sampleResource(builtInSample_) : resourceURL(builtInSample_);
}

bool IRPreviewPlayer::preview(uint8_t bank, uint8_t program)
{
    if (!isEnabled_)
        return false;
    const auto entry = library_ ? library_->entry(bank, program) : std::nullopt;
    if (!entry) {
        lastProblem_.set(std::string(noImpulseResponseProblem));
        return false;
    }
    // The file may have gone since the last preview. Checking before the URL is read lets the
    // built-in sample step in at once.
    validateCustomSample();
    const auto url = currentSampleURL();
    if (!url) {
        lastProblem_.set(std::string(noSampleProblem));
        return false;
    }
    lastProblem_.set(std::nullopt);

    // Raised only after the last refusal above. request_ serves the main thread; the locked copy
    // is what the render thread compares with.
    ++request_;
    latestRequest_->store(request_);
    const int64_t token = request_;
    const int64_t key = IRPreviewLibrary::presetKey(bank, program);

    IRPreviewRenderInput input;
    input.sampleFile = *url;
    input.impulseResponseFile = library_->root / entry->file;
    input.sampleRate = library_->sampleRate;
    input.wetMix = wetMix_;
    if (sampleSource_ == url)
        input.cachedSample = sample_;
    const auto cached =
        std::find_if(wetCache_.begin(), wetCache_.end(), [key](const auto& pair) { return pair.first == key; });
    if (cached != wetCache_.end())
        input.cachedWet = cached->second;

    // The program number is split into tens and units: bank 2, program 37 at a mix of 0.35 begins
    // "P2 3.7" and ends "Wet 35 %".
    auto label = fmt::format("P{} {}.{} {} · {} · Wet {} %", int(bank), program / 10, program % 10, entry->name,
                             sampleTitle(), wholePercent(input.wetMix));
    // The job holds the player weakly, so a queued render does not keep it alive, and shares
    // ownership of the latest number, which it may still read after the player is gone.
    renderQueue_->async([weak = weak_from_this(), latest = latestRequest_, queue = &queue_, token, key,
                         input = std::move(input), label = std::move(label), start = queue_.now()]() mutable {
        // Requests overtaken while waiting in the queue end here, before any file is read.
        if (!latest->isCurrent(token))
            return;
        Outcome outcome{token, std::monostate{}, std::move(label), start, input.sampleFile, key};
        try {
            if (auto result = renderPreview(input, [&] { return latest->isCurrent(token); }))
                outcome.value = std::move(*result);
            else
                return; // overtaken while rendering: nothing to tell
        } catch (const std::exception& failure) {
            // The failure travels as text, to be reported on the main thread.
            outcome.value = std::string(failure.what());
        }
        queue->async([weak, outcome = std::move(outcome)]() mutable {
            if (auto self = weak.lock())
                self->completeRender(std::move(outcome));
        });
    });
    return true;
}

void IRPreviewPlayer::completeRender(Outcome outcome)
{
    // Checked again because a newer request or a stop can come between the render's last check and
    // this call.
    if (request_ != outcome.token)
        return;
    if (const auto* error = std::get_if<std::string>(&outcome.value)) {
        logLine(fmt::format("Preview {} failed: {}", outcome.label, *error));
        // The sample file is examined for a specific reason first; the general message, which also
        // names the impulse response, is used when none is found.
        const auto problem = previewSampleProblem(outcome.sampleURL);
        lastProblem_.set(problem ? "Preview failed: " + *problem
                                 : fmt::format("Preview failed: {} or the impulse response could not be read.",
                                               outcome.sampleURL.filename().string()));
        return;
    }
    auto* result = std::get_if<IRPreviewRenderResult>(&outcome.value);
    if (!result)
        return;
    logLine(fmt::format("Preview {} · ready in {:.2f} s", outcome.label, queue_.now() - outcome.start));
    // Wet signals made from another sample must go before this one's is stored.
    if (sampleSource_ != outcome.sampleURL) {
        wetCache_.clear();
        sample_ = result->sample;
        sampleSource_ = outcome.sampleURL;
    }
    storeWet(outcome.key, result->wet);
    play(std::move(result->output));
}

// Erasing the key before appending keeps the vector in order of use, so the front is the one to
// drop. With keys 1 to 12 cached, hearing 3 again moves it to the end, and a thirteenth key then
// pushes out 1.
void IRPreviewPlayer::storeWet(int64_t key, std::shared_ptr<const IRPreviewClip> clip)
{
    std::erase_if(wetCache_, [key](const auto& pair) { return pair.first == key; });
    wetCache_.emplace_back(key, std::move(clip));
    if (wetCache_.size() > wetCacheLimit)
        wetCache_.erase(wetCache_.begin());
}

void IRPreviewPlayer::play(std::shared_ptr<const IRPreviewClip> clip)
{
    if (routeThroughPlugin_ && routeThroughPlugin_(*clip)) {
        isPlaying_.set(true);
        const int64_t token = request_;
        // The host route gives no end notice, so a timer stands in: 96000 frames at 48000 Hz
        // finish after 2 s. A rate of zero gives no delay instead of a division by zero.
        const Seconds duration = clip->sampleRate > 0 ? double(clip->longestChannel()) / clip->sampleRate : 0.0;
        pluginPlayback_ = queue_.asyncAfter(duration, [weak = weak_from_this(), token] {
            if (auto self = weak.lock())
                self->playbackFinished(token);
        });
        return;
    }
    auto& output = *environment_.output;
    if (!output.load(std::move(clip)))
        return;
    if (!output.isRunning()) {
        if (const auto failure = output.start()) {
            logLine("Preview audio output failed: " + *failure);
            lastProblem_.set("Audio output failed: " + *failure);
            return;
        }
    }
    output.stopPlayback();
    const int64_t token = request_;
    output.play([weak = weak_from_this(), queue = &queue_, token] {
        // The audio thread only hands the news on.
        queue->async([weak, token] {
            if (auto self = weak.lock())
                self->playbackFinished(token);
        });
    });
    isPlaying_.set(true);
}

// The end of an earlier clip can arrive late. Acting on it would clear the playing flag and pause
// the output under a newer clip, hence the token.
void IRPreviewPlayer::playbackFinished(int64_t token)
{
    if (request_ != token)
        return;
    isPlaying_.set(false);
    if (environment_.output->isRunning())
        environment_.output->pause();
}

void IRPreviewPlayer::stop()
{
    // Raising the number first turns pending renders, outcomes and end notices into overtaken
    // ones.
    ++request_;
    latestRequest_->store(request_);
    environment_.output->stopPlayback();
    if (stopThroughPlugin_)
        stopThroughPlugin_();
    isPlaying_.set(false);
    if (environment_.output->isRunning())
        environment_.output->pause();
}

void IRPreviewPlayer::useBuiltInSample(IRPreviewSample sample)
{
    // The stored path has to go, since a custom sample takes precedence over the built-in one at
    // the next start.
    environment_.defaults->remove(samplePathKey);
    environment_.defaults->set(builtInSampleKey, std::string(rawValue(sample)));
    customSampleURL_.set(std::nullopt);
    builtInSample_.set(sample);
    lastProblem_.set(std::nullopt);
    forgetSample();
}

// The built-in choice is left as it is, ready to return if this file disappears.
void IRPreviewPlayer::useCustomSample(const fs::path& file)
{
    environment_.defaults->set(samplePathKey, file.string());
    customSampleURL_.set(file);
    lastProblem_.set(std::nullopt);
    forgetSample();
}

void IRPreviewPlayer::validateCustomSample()
{
    const auto& custom = customSampleURL_.get();
    std::error_code error;
    // With an error code, exists() does not throw but returns false, so a file whose status cannot
    // be read counts as gone too.
    if (!custom || fs::exists(*custom, error))
        return;
    environment_.defaults->remove(samplePathKey);
    customSampleURL_.set(std::nullopt);
    forgetSample();
}

// The three are dropped together: the wet signals are derived from the sample, and the source path
// says which file it came from.
void IRPreviewPlayer::forgetSample()
{
    sample_.reset();
    sampleSource_.reset();
    wetCache_.clear();
}

void IRPreviewPlayer::setLog(std::function<void(const std::string&)> log)
{
    log_ = std::move(log);
}

void IRPreviewPlayer::setRouteThroughPlugin(std::function<bool(const IRPreviewClip&)> route)
{
    // An empty function turns the route off; play() then uses the audio output.
    routeThroughPlugin_ = std::move(route);
}

void IRPreviewPlayer::setStopThroughPlugin(std::function<void()> stop)
{
    stopThroughPlugin_ = std::move(stop);
}

std::vector<int64_t> IRPreviewPlayer::cachedWetKeys() const
{
    std::vector<int64_t> keys;
    for (const auto& pair : wetCache_)
        keys.push_back(pair.first);
    return keys;
}

void IRPreviewPlayer::logLine(const std::string& line) const
{
    // Calling an empty std::function would throw, so without a log the line is dropped.
    if (log_)
        log_(line);
}

} // namespace ostrel
