/*
 * Runs a timed search in which each round refreshes the endpoints, then either ends in finalReport
 * or queues the next round. At most one round is pending, held in next_. The answers to the
 * question do not stop the rounds: workOffline switches the session offline, which the next round
 * notices and ends on, while keepSearching only changes how a failure is reported.
 */
#include "editor/presentation/PCM91StartupSearch.h"

#include "editor/session/EditorSessionView.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "midi/AnyPCM91Transport.h"

namespace ostrel {

PCM91StartupSearch::PCM91StartupSearch(MainQueue& queue, std::shared_ptr<EditorSessionView> session,
                                       std::function<void(AppSection)> select, Options options)
    : queue_(queue), session_(std::move(session)), select_(std::move(select)), options_(options)
{
}

PCM91StartupSearch::~PCM91StartupSearch()
{
    next_.cancel();
}

void PCM91StartupSearch::run()
{
    // Drops a round still pending from an earlier run, so that two chains never count together.
    cancel();
    running_ = true;
    rounds_ = 0;
    session_->transport().refreshEndpoints();
    if (session_->transport().isRoutingReady() || session_->offlineMode()) {
        finalReport();
        return;
    }
    scheduleRound();
}

void PCM91StartupSearch::cancel()
{
    next_.cancel();
    running_ = false;
}

void PCM91StartupSearch::scheduleRound()
{
    // The callback holds a raw this, so it first checks that lifetime_, which dies with the
    // object, still exists.
    next_ = queue_.asyncAfter(options_.interval, [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (!alive.expired())
            round();
    });
}

void PCM91StartupSearch::round()
{
    if (!running_)
        return;
    auto& transport = session_->transport();
    transport.refreshEndpoints();
    // Compared before the count goes up: the first 119 calls count themselves and the 120th
    // reports, at 120 x 0.5 = 60 s with the default interval.
    if (rounds_ == lastRound) {
        finalReport();
        return;
    }
    ++rounds_;
    if (transport.isRoutingReady() || session_->offlineMode()) {
        finalReport();
        return;
    }
    // Tests for equality, so one run asks at most once, in round 16 (16 x 0.5 = 8 s).
    if (rounds_ == promptRound && options_.asksToWorkOffline) {
        session_->log("No VOR 91 after 8 s: asked whether to work offline");
        showingNoPCMPrompt = true;
    }
    scheduleRound();
}

void PCM91StartupSearch::finalReport()
{
    running_ = false;
    // Cleared before the early return, so a device found while the question is up also closes it.
    showingNoPCMPrompt = false;
    auto& session = *session_;
    if (session.offlineMode() || session.transport().isRoutingReady())
        return;
    const auto reason = session.routeUnavailableReason(true, true);
    // A restored session keeps the section it is showing; otherwise the device section is brought
    // up.
    if (session.restoredLastSession()) {
        session.setReadStatus("Restored the last editing session offline because " + reason + ".");
        return;
    }
    select_(AppSection::device);
    // Once the user has chosen to keep searching, a failure goes to the status line instead of the
    // error text. run() does not reset that choice.
    if (!keptSearching_)
        session.setErrorText("VOR 91 was not read because " + reason + ".");
    else
        session.setReadStatus("VOR 91 not found yet because " + reason + ".");
}

void PCM91StartupSearch::workOffline()
{
    showingNoPCMPrompt = false;
    session_->log("No VOR 91: the user works offline");
    session_->setOfflineMode(true);
    // Without the device map no factory preset opens offline: the editor starts empty, as the
    // question said.
    if (!session_->effect() && session_->opensFactoryPresetsOffline())
        if (const auto first = PCMLibraryPreset::builtInFactoryPreset(0, 0))
            session_->loadLibraryPresetForEditing(*first);
    select_(AppSection::edit);
}

void PCM91StartupSearch::keepSearching()
{
    showingNoPCMPrompt = false;
    keptSearching_ = true;
    session_->log("No VOR 91: the user keeps searching");
}

// Tests the same two conditions as workOffline, so the text describes what that answer will do.
// Change them together.
std::string PCM91StartupSearch::promptMessage() const
{
    // The system's own MIDI failure is the cause when there is one, not the adapter.
    const auto problem = session_->transport().systemMIDIUnavailableReason();
    const std::string cause = problem ? "Ostrel 91 can't reach the VOR 91. " + *problem + " "
                                      : std::string("Ostrel 91 can't reach the VOR 91 through the MD-BT01. ");
    if (!session_->effect() && session_->opensFactoryPresetsOffline())
        return cause + "Work offline to start with the factory presets: Deep Blue opens in the editor and nothing is "
                       "sent to MIDI. Go Online whenever the PCM is back.";
    if (!session_->effect())
        return cause + "Work offline to edit without it: no device map is installed, so no factory preset opens "
                       "offline and the editor starts empty. Import a .syx dump or open an offline preset; nothing "
                       "is sent to MIDI. Go Online whenever the PCM is back to read it.";
    return cause + "Work offline to keep editing your last session without it; nothing is sent to MIDI. Go Online "
                   "whenever the PCM is back.";
}

} // namespace ostrel
