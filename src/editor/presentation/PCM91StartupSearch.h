#pragma once

#include "editor/presentation/AppSection.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class EditorSessionView;

// The window's search for the VOR 91 when it opens. It never sends anything and never reads: it
// lists the MIDI endpoints again every half second so a device plugged in late is found, asks
// after 8 s whether to work offline, stops waiting after 120 rounds (60 s), and then says why the
// device was not read. The session's own route handling does the reading. Main thread only.
class PCM91StartupSearch final : public ObservableObject {
public:
    static constexpr Seconds roundInterval = 0.5;
    static constexpr int promptRound = 16;
    static constexpr int lastRound = 119;

    struct Options {
        Seconds interval = roundInterval;
        // The plug-in's editor never asks; everything else is the same.
        bool asksToWorkOffline = true;
    };

    // `select` shows a section of the window.
    PCM91StartupSearch(MainQueue& queue, std::shared_ptr<EditorSessionView> session,
                       std::function<void(AppSection)> select, Options options);
    PCM91StartupSearch(MainQueue& queue, std::shared_ptr<EditorSessionView> session,
                       std::function<void(AppSection)> select)
        : PCM91StartupSearch(queue, std::move(session), std::move(select), Options{})
    {
    }
    ~PCM91StartupSearch() override;

    // The "VOR 91 not found" question is up.
    Published<bool> showingNoPCMPrompt{this, false};

    // Starts the rounds (the route coordinator is attached by the caller first).
    void run();
    // The window's content closed: the rounds end without a report or a change to the question.
    void cancel();
    bool isRunning() const { return running_; }
    bool keptSearching() const { return keptSearching_; }

    // The question's answers.
    void workOffline();
    void keepSearching();
    // The question's text, chosen when it is drawn.
    std::string promptMessage() const;

    static constexpr const char* promptTitle = "VOR 91 not found";

private:
    void scheduleRound();
    void round();
    void finalReport();

    MainQueue& queue_;
    std::shared_ptr<EditorSessionView> session_;
    std::function<void(AppSection)> select_;
    Options options_;
    WorkItem next_;
    int rounds_ = 0;
    bool running_ = false;
    bool keptSearching_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
