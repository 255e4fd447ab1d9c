#pragma once

#include "EmulatorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/presentation/ContentViewDocuments.h"
#include "editor/presentation/FilePanels.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::e2e {

// A long session of random user actions on the emulated VOR 91, driven only as the window drives
// it (the session's views and the window's document commands), on the virtual clock, with about one
// step in `faultOneIn` given a fault of the device or of the wire. After every step the clock runs
// until nothing is left to do, and the session's promises are judged:
// - it goes quiet: its queue empties within the longest wait any lane has, and it never waits
//   longer than a silent lane's longest wait with nothing moving on the wire;
// - the sound it shows is the one the device's edit buffer holds, or the user can see why not:
//   Offline, Live Edit off, a sound marked as not in the device, or a text saying the device did not
//   take it;
// - the device's registers are written only as the user asked, in the step that asked, with the
//   sound asked for; and in Offline mode nothing reaches the device;
// - every file the program wrote reads back, and no temporary file is left;
// - Undo and Redo give back the sound that was shown at the position they move to.
struct RandomSessionSettings {
    uint64_t seed = 1;
    int steps = 500;
    bool withMap = false;
    int faultOneIn = 8;
    // The number of steps named in a finding.
    size_t trailLength = 12;
    // Goes on after a broken promise, to count them all: the session is then judged afresh from
    // where it stands.
    bool keepGoing = false;
};

// The first broken promise: where, what, and the last steps that led to it.
struct RandomSessionFinding {
    uint64_t seed = 0;
    int step = 0;
    std::string kind; // which promise: quiet, sound, writes, history, files
    std::string promise;
    std::vector<std::string> trail;
    std::vector<std::string> log; // the session's last log lines, oldest first
    std::string describe(const RandomSessionSettings& settings) const;
};

// What one run did, for the report of a passing run.
struct RandomSessionTally {
    int steps = 0;
    int faults = 0;
    int undoChecks = 0;
    int registerWrites = 0;
    int excusedDifferences = 0;
    std::map<std::string, int> actions;
};

class RandomSession {
public:
    explicit RandomSession(RandomSessionSettings settings, std::shared_ptr<const DeviceMap> map = nullptr);
    ~RandomSession();
    RandomSession(const RandomSession&) = delete;
    RandomSession& operator=(const RandomSession&) = delete;

    // Runs the steps; empty when every promise held. Stops at the first broken one unless the
    // settings say to go on.
    std::vector<RandomSessionFinding> run();
    const RandomSessionTally& tally() const { return tally_; }

private:
    struct Action {
        const char* name;
        int weight;
        // What was done, as the trail tells it; empty when the action does not apply now.
        std::function<std::string()> run;
    };
    struct Fault {
        const char* name;
        std::function<std::string()> inject;
    };
    // A register write the user asked for in this step: the slot, and what it must hold.
    struct AskedWrite {
        int bank = 0;
        int program = 0;
        std::optional<std::string> name;
        std::optional<PCMEffect> sound;
    };
    // A text the window showed, with the step it was shown in.
    struct Shown {
        int step = 0;
        std::string text;
    };

    EditorSessionView& view() { return h_->view(); }
    EditorSessionLibraryView& library() { return h_->library(); }
    void arrangeDevice();
    std::vector<Action> actions();
    std::vector<Fault> faults();

    // Runs the clock until nothing is queued; the broken promise when it does not go quiet in time.
    std::optional<std::string> settle();
    void runClockTo(Seconds deadline);
    void watchTexts();

    std::optional<std::string> checkSound();
    std::optional<std::string> checkWrites(bool offlineThroughout);
    std::optional<std::string> checkHistory(bool movedInHistory, int positionBefore);
    std::optional<std::string> checkFiles();

    // ---- What the actions draw from
    int draw(int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random_)); }
    bool chance(int oneIn) { return draw(oneIn) == 0; }
    std::optional<PCMLibraryPreset> drawPreset(bool registersOnly = false);
    std::string drawName();
    double drawFade();
    std::string label(const PCMLibraryPreset& preset) const;
    bool sameSound(const PCMEffect& a, const PCMEffect& b) const;

    RandomSessionSettings settings_;
    std::mt19937_64 random_;
    std::shared_ptr<const DeviceMap> map_;
    std::unique_ptr<EmulatorSession> h_;
    std::shared_ptr<FilePanels> panels_;
    std::unique_ptr<ContentViewDocuments> documents_;
    TimePoint wallStart_;
    int step_ = 0;
    std::deque<std::string> trail_;
    RandomSessionTally tally_;

    // The device's messages already judged.
    size_t heardJudged_ = 0;
    std::vector<AskedWrite> asked_;
    // Texts shown since the device last held the shown sound.
    std::vector<Shown> told_;
    std::optional<std::string> lastError_;
    std::optional<std::string> lastStatus_;
    int agreedAt_ = 0;
    bool forgiven_ = false;
    // The sound shown at each history position, as long as the steps up to it stay the same.
    std::vector<std::pair<std::string, TimePoint>> historySteps_;
    std::map<int, PCMEffect> soundAtPosition_;
    // Files already read back, by path, with their size and time.
    std::map<std::filesystem::path, std::pair<uintmax_t, std::filesystem::file_time_type>> filesRead_;
};

} // namespace ostrel::e2e
