/*
 * Keeps the destination bank and the selected register slots in step while the sheet is edited,
 * and derives the destination texts from them. The constructor settles the mode from the request,
 * and the setters then adjust or replace the selection. destinationPrograms decides which selected
 * slots count, and the slot count, button title, warning and name note follow from it. The
 * remembered slot lives in the user defaults and is read and written apart from a sheet's own
 * state.
 */
#include "editor/presentation/StoreSheetModel.h"

#include "editor/session/core/NumberedRegisterNames.h"
#include "editor/session/library/RegisterStore.h"
#include "platform/UnicodeText.h"
#include "platform/UserDefaults.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace ostrel {

std::pair<int, int> StoreSheetModel::lastStoreSlot(const UserDefaults& defaults)
{
    auto bank = defaults.integerValue(lastBankKey).value_or(9);
    auto program = defaults.integerValue(lastProgramKey).value_or(0);
    // Bank and program are checked separately, so a stored 10 with program 70 gives bank 10,
    // program 0.
    if (bank != 9 && bank != 10)
        bank = 9;
    if (program < 0 || program > 49)
        program = 0;
    return {int(bank), int(program)};
}

void StoreSheetModel::saveLastStoreSlot(int bank, int program, UserDefaults& defaults)
{
    // One bad value stops both writes, which keeps the stored bank and program a matching pair.
    if ((bank != 9 && bank != 10) || program < 0 || program > 49)
        return;
    defaults.set(lastBankKey, bank);
    defaults.set(lastProgramKey, program);
}

StoreSheetModel::StoreSheetModel(const PCM91StoreRequest& request)
    : source_(request.source), bank_(request.bank == 10 ? 10 : 9)
{
    std::vector<int> candidates = request.selection ? *request.selection : std::vector<int>{request.program};
    std::erase_if(candidates, [](int p) { return p < 0 || p > 49; });
    std::vector<uint8_t> programs;
    // A copy goes to one slot, so a selection in the request is ignored then.
    if (!isCopy() && !candidates.empty())
        for (const int p : candidates)
            programs.push_back(uint8_t(p));
    else
        programs.push_back(uint8_t(std::clamp(request.program, 0, 255)));
    selection_ = RegisterSlotSelection::make(uint8_t(bank_), programs);
    // The set counts distinct programs: 3, 3 and 60 leave 3 twice after the filter, which is one
    // slot and no range.
    rangeOn_ = !isCopy() && std::set<int>(candidates.begin(), candidates.end()).size() > 1;
}

int StoreSheetModel::firstProgram() const
{
    // The programs are an ordered set, so its first element is the lowest. An empty selection
    // reads as program 0.
    return selection_.programs.empty() ? 0 : *selection_.programs.begin();
}

int StoreSheetModel::lastProgram() const
{
    return selection_.programs.empty() ? 0 : *selection_.programs.rbegin();
}

std::vector<uint8_t> StoreSheetModel::destinationPrograms() const
{
    if (rangeMode())
        return {selection_.programs.begin(), selection_.programs.end()};
    return {uint8_t(firstProgram())};
}

RegisterSlotSelection StoreSheetModel::single(int program) const
{
    return RegisterSlotSelection::make(uint8_t(bank_), {uint8_t(std::clamp(program, 0, 255))});
}

void StoreSheetModel::setBank(int bank)
{
    bank_ = bank == 10 ? 10 : 9;
    selection_.bank = uint8_t(bank_);
}

void StoreSheetModel::setRangeOn(bool on)
{
    // Leaving the range keeps its lowest slot, while entering it starts from the slot already
    // selected.
    if (rangeOn_ && !on)
        selection_ = single(firstProgram());
    rangeOn_ = on;
}

void StoreSheetModel::setName(const std::string& name)
{
    name_ = PCM91SysEx::sanitizedLexiconText(name, 12);
}

void StoreSheetModel::setFromProgram(int value)
{
    const int p = std::clamp(value, 0, 49);
    if (!rangeMode()) {
        selection_ = single(p);
        return;
    }
    // Moves the lower end and keeps the upper one: 10 to 14 with From 12 gives 12 to 14, and From
    // 20 gives 20 alone. Gaps left by single picks are filled.
    const int upper = std::min(selection_.programs.empty() ? p : std::max(p, lastProgram()), 49);
    std::set<uint8_t> run;
    for (int k = p; k <= upper; ++k)
        run.insert(uint8_t(k));
    selection_ = {uint8_t(bank_), run, uint8_t(p), run};
}

void StoreSheetModel::setThroughProgram(int value)
{
    // Through cannot pass below the first slot: 10 to 14 with Through 12 gives 10 to 12, and
    // Through 5 gives 10 alone. With nothing selected the run starts at 0.
    int t = selection_.programs.empty() ? std::max(value, 0) : std::max(value, firstProgram());
    t = std::min(t, 49);
    const int lo = std::min(t, firstProgram());
    const int hi = std::min(std::max(t, firstProgram()), 49);
    std::set<uint8_t> run;
    for (int k = lo; k <= hi; ++k)
        run.insert(uint8_t(k));
    selection_ = {uint8_t(bank_), run, uint8_t(lo), run};
}

void StoreSheetModel::selectSlot(int program, bool shift, bool ctrl)
{
    if (rangeMode())
        selection_.select(uint8_t(bank_), uint8_t(program), shift, ctrl);
    else
        selection_ = single(program);
}

std::string StoreSheetModel::slotText(int program)
{
    // Slots are written as tens and units, so program 37 reads 3.7.
    return fmt::format("{}.{}", program / 10, program % 10);
}

std::string StoreSheetModel::title() const
{
    return isCopy() ? "Copy Preset to Register Bank" : "Store Current Edit Buffer";
}

std::string StoreSheetModel::destinationText() const
{
    return RegisterStore::slotListText(uint8_t(bank_), destinationPrograms());
}

std::string StoreSheetModel::storeButtonTitle() const
{
    auto title = "Store to " + destinationText();
    if (slotCount() >= 2)
        title += fmt::format(" ({} slots)", slotCount());
    return title;
}

std::string StoreSheetModel::warningText(bool offline) const
{
    if (offline)
        return std::string("Offline: this fills the ") + (slotCount() < 2 ? "slot" : "slots") +
               " in the offline R0/R1. Nothing is sent to the PCM.";
    if (slotCount() < 2)
        return "This permanently overwrites the selected VOR 91 user register.";
    return fmt::format("This permanently overwrites the {} selected VOR 91 user registers, one after another.",
                       slotCount());
}

std::string StoreSheetModel::nameNote() const
{
    if (slotCount() < 2)
        return fmt::format("{}/12 characters", characterCount(name_));
    // The early return above guarantees a request for at least two names, which the next line
    // indexes directly. From three slots on, the last name follows after an ellipsis.
    const auto names = numberedRegisterNames(1, slotCount(), name_);
    auto note = "Names: " + names[0] + ", " + names[1];
    if (slotCount() > 2)
        note += " \u2026 " + names.back();
    return note;
}

std::string StoreSheetModel::fromLabel() const
{
    if (rangeMode())
        return "From " + slotText(firstProgram());
    return fmt::format("Slot: {}  (program {})", slotText(firstProgram()), firstProgram());
}

bool StoreSheetModel::storeEnabled() const
{
    return characterCount(name_) <= 12;
}

} // namespace ostrel
