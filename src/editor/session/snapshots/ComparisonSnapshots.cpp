/*
 * Keeps the comparison snapshot slots and publishes their changes to the views. Capture, rename,
 * clear and loadSet first ask the context whether an operation may start, then change a copy of
 * the slot vector and publish it whole, so an early return leaves the slots as they were. Restore
 * and renameSet write directly. The active slot is only a number kept beside the vector, so the
 * code that empties or replaces slots also has to reset it.
 */
#include "editor/session/snapshots/ComparisonSnapshots.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/snapshots/SnapshotsHost.h"

#include <fmt/format.h>

#include <utility>

namespace ostrel {

namespace {

// Slots count from 0 in the code and from 1 in the text: slot 0 gives "Snapshot 01" and slot 23
// gives "Snapshot 24".
std::string defaultSnapshotName(int slot)
{
    return fmt::format("Snapshot {:02}", slot + 1);
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    // Blank text has no first character to keep and gives an empty string, which rename turns into
    // the default name. Otherwise a last one exists too: "  A b " has first 2 and last 4, so 3
    // characters remain, "A b".
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

ComparisonSnapshots::ComparisonSnapshots(SessionContext& context, SnapshotsHost& host, ObservableObject& owner)
    : context_(context), host_(host), slots_(owner, Slots(slotCount)), setName_(owner, "Untitled Snapshots"),
      activeSlot_(owner, std::nullopt), status_(owner, "Snapshot: no PCM data captured yet")
{
}

bool ComparisonSnapshots::holds(int slot) const
{
    // The sign is tested before the cast, because -1 as a size_t would be a huge index. The bound
    // is the vector's own size, since restore takes over a vector without checking its length.
    return slot >= 0 && size_t(slot) < slots_.get().size() && slots_.get()[size_t(slot)];
}

std::optional<PCMLibraryPreset>
ComparisonSnapshots::uniqueBaseLocation(const std::optional<PCMEffect>& sound,
                                        const std::vector<PCM91ComparisonSnapshot>& snapshots,
                                        const std::shared_ptr<const DeviceMap>& map)
{
    if (!sound)
        return std::nullopt;
    std::optional<PCMLibraryPreset> location;
    for (const auto& snapshot : snapshots) {
        // Programs end at 49. A snapshot beyond that is skipped and does not make the result
        // ambiguous.
        if (!isSameSound(snapshot.effect, *sound, map) || snapshot.baseFactoryProgram > 49)
            continue;
        const uint8_t bank = snapshot.baseFactoryBank;
        const bool isRegisterBase = bank == 9 || bank == 10;
        std::optional<PCMLibraryPreset> base;
        // A recorded kind decides, and the bank does so only when there is none: bank 9 without a
        // kind counts as a register. A kind that does not fit its bank, such as register with bank
        // 3 or factory with bank 9, yields no base.
        if (snapshot.baseKind == PCM91ComparisonSnapshotBaseKind::register_ || (!snapshot.baseKind && isRegisterBase)) {
            if (isRegisterBase)
                base = PCMLibraryPreset{bank, snapshot.baseFactoryProgram, snapshot.baseFactoryName,
                                        ParameterCatalog::algorithmName(snapshot.effect.algorithmID)};
        } else if (bank < 9) {
            base = PCMLibraryPreset::builtInFactoryPreset(bank, snapshot.baseFactoryProgram);
        }
        if (!base)
            continue;
        // Only bank and program are compared, not the names. Snapshots of one sound from bank 0
        // program 3 and bank 1 program 3 disagree, and the search ends with no answer.
        if (location && (location->bank != base->bank || location->program != base->program))
            return std::nullopt;
        location = base;
    }
    return location;
}

std::optional<PCMLibraryPreset> ComparisonSnapshots::uniqueBaseLocation(const PCMEffect& sound) const
{
    std::vector<PCM91ComparisonSnapshot> taken;
    for (const auto& slot : snapshots())
        if (slot)
            taken.push_back(*slot);
    return uniqueBaseLocation(sound, taken, context_.deviceMap());
}

std::optional<PCM91ComparisonSnapshot> ComparisonSnapshots::snapshot(int slot) const
{
    return holds(slot) ? slots_.get()[size_t(slot)] : std::nullopt;
}

std::optional<UUID> ComparisonSnapshots::snapshotID(int slot) const
{
    return holds(slot) ? std::optional<UUID>(slots_.get()[size_t(slot)]->id) : std::nullopt;
}

bool ComparisonSnapshots::canCapture() const
{
    // Answers without a message, while capture tells the user about a pending action or a missing
    // starting preset.
    return context_.effect() && !host_.isReading() && host_.startingPreset().first && !host_.recallPending() &&
           !host_.creativeActionPending() && !host_.registerWritePending() && !host_.deviceIsSettling();
}

void ComparisonSnapshots::capture(int slot)
{
    if (!context_.canStartOperation("capturing another Snapshot"))
        return;
    if (host_.creativeActionPending()) {
        context_.showStatus("Creative Random is still loading and confirming its final PCM state · wait before "
                            "capturing the Snapshot.");
        context_.log("Blocked Snapshot capture during Creative Random confirmation");
        return;
    }
    if (host_.registerWritePending()) {
        context_.showStatus("Store/Copy is still pending · wait before capturing the Snapshot.");
        context_.log("Blocked Snapshot capture during Store/Copy confirmation");
        return;
    }
    auto slots = slots_.get();
    const auto& sound = context_.effect();
    // This has to come before the slot is used as an index below.
    if (slot < 0 || size_t(slot) >= slots.size() || !sound)
        return;
    const auto base = host_.startingPreset().first;
    if (host_.isReading() || !base) {
        context_.showError("A comparison Snapshot needs a known starting preset. Open a factory or Native Preset, or "
                           "load an R0/R1 preset from the PCM and let Read PCM finish, then capture the Snapshot.");
        return;
    }
    // One reading of the clock serves both dates, so a new snapshot has equal creation and
    // modification dates.
    const TimePoint now = context_.date();
    PCM91ComparisonSnapshot snapshot;
    // Keeping the identity means that a history state recorded before the recapture still finds
    // this slot through restoredSlot. A slot that was cleared first gets a new identity, and the
    // old state no longer matches it.
    if (const auto& old = slots[size_t(slot)]) {
        snapshot.id = old->id;
        snapshot.createdAt = old->createdAt;
        snapshot.name = old->name;
    } else {
        snapshot.id = context_.makeToken();
        snapshot.createdAt = now;
        snapshot.name = defaultSnapshotName(slot);
    }
    snapshot.modifiedAt = now;
    snapshot.slot = slot;
    snapshot.baseFactoryBank = base->bank;
    snapshot.baseFactoryProgram = base->program;
    snapshot.baseFactoryName = base->name;
    snapshot.baseKind = isRegisterBank(base->bank) ? PCM91ComparisonSnapshotBaseKind::register_
                                                   : PCM91ComparisonSnapshotBaseKind::factory;
    snapshot.sourceProduct = context_.sourceProduct();
    snapshot.effect = *sound;
    slots[size_t(slot)] = snapshot;
    slots_.setIfChanged(std::move(slots));
    // The slot becomes active only after its snapshot is in the published vector.
    setActiveSlot(slot);
    context_.clearError();
    context_.showStatus("Captured " + snapshot.name + " from starting preset " +
                        PCMLibraryPreset::locationLabel(base->bank, base->program) + " " + base->name + ".");
    context_.log(fmt::format("Captured comparison Snapshot {}: {}", slot + 1, snapshot.name));
}

void ComparisonSnapshots::rename(int slot, const std::string& name)
{
    if (!context_.canStartOperation("renaming a Snapshot"))
        return;
    if (!holds(slot))
        return;
    auto slots = slots_.get();
    const std::string given = trimmed(name);
    // This refers into the local copy, so it must not be used once the copy has been moved into
    // the published slots.
    auto& snapshot = *slots[size_t(slot)];
    snapshot.name = given.empty() ? defaultSnapshotName(slot) : given;
    snapshot.modifiedAt = context_.date();
    slots_.setIfChanged(std::move(slots));
}

void ComparisonSnapshots::clear(int slot)
{
    if (!context_.canStartOperation("clearing a Snapshot"))
        return;
    auto slots = slots_.get();
    if (slot < 0 || size_t(slot) >= slots.size())
        return;
    slots[size_t(slot)].reset();
    slots_.setIfChanged(std::move(slots));
    // With no active slot the comparison is simply false, and clearing some other slot leaves the
    // active one alone.
    if (activeSlot_.get() == slot)
        setActiveSlot(std::nullopt);
    context_.showStatus(fmt::format("Cleared comparison Snapshot {}.", slot + 1));
}

void ComparisonSnapshots::renameSet(const std::string& name)
{
    setName_ = name;
}

void ComparisonSnapshots::loadSet(const PCM91SnapshotSet& set)
{
    if (!context_.canStartOperation("loading a Snapshot set"))
        return;
    // Starting from empty slots clears those the set does not mention. A snapshot with a slot out
    // of range is dropped, and of two with the same slot the later one stays.
    Slots slots(slotCount);
    for (const auto& snapshot : set.snapshots)
        if (snapshot.slot >= 0 && size_t(snapshot.slot) < slots.size())
            slots[size_t(snapshot.slot)] = snapshot;
    slots_.setIfChanged(std::move(slots));
    setName_.setIfChanged(set.name);
    setActiveSlot(std::nullopt);
    context_.showStatus("Loaded " + set.name + " · " + std::to_string(set.snapshots.size()) + " comparison Snapshots.");
    context_.log("Loaded comparison Snapshot set " + set.name);
}

// Unlike loadSet, this asks for no permission and shows no status.
void ComparisonSnapshots::restore(const std::string& setName, Slots slots)
{
    setName_ = setName;
    slots_ = std::move(slots);
    setActiveSlot(std::nullopt);
}

void ComparisonSnapshots::setActiveSlot(std::optional<int> slot)
{
    activeSlot_.setIfChanged(slot);
}

std::optional<int> ComparisonSnapshots::restoredSlot(const EditorHistoryState& state) const
{
    const auto slot = state.activeComparisonSnapshotSlot;
    if (!slot || *slot < 0 || size_t(*slot) >= slots_.get().size())
        return std::nullopt;
    // The slot counts only while it still holds the snapshot that was active then.
    return snapshotID(*slot) == state.activeComparisonSnapshotID ? slot : std::nullopt;
}

// Nothing here watches the edit buffer or the registers, so the line is only as fresh as the last
// call. With a sound and R1 alone it reads "Snapshot contains: Current Edit Buffer + R1".
void ComparisonSnapshots::refreshStatus()
{
    std::vector<std::string> items;
    if (context_.effect())
        items.push_back("Current Edit Buffer");
    if (host_.hasRegisterBank(9))
        items.push_back("R0");
    if (host_.hasRegisterBank(10))
        items.push_back("R1");
    if (items.empty()) {
        status_ = "Snapshot: no PCM data captured yet";
        return;
    }
    std::string text = "Snapshot contains: ";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? " + " : "") + items[i];
    status_ = text;
}

} // namespace ostrel
