#include "editor/session/library/RegisterStore.h"

#include <fmt/format.h>

#include <exception>
#include <set>

namespace ostrel {

RegisterStore::RegisterStore(SessionContext& context, Editor& editor, RegisterWrites& writes, ObservableObject& owner)
    : context_(context), editor_(editor), writes_(writes), rangeJob_(owner, std::nullopt),
      lastStored_(owner, std::nullopt)
{
}

std::string RegisterStore::slotListText(uint8_t bank, const std::vector<uint8_t>& requested)
{
    const std::set<uint8_t> distinct(requested.begin(), requested.end());
    const std::vector<uint8_t> programs(distinct.begin(), distinct.end());
    const auto place = [](uint8_t p) { return fmt::format("{}.{}", p / 10, p % 10); };
    std::string groups;
    for (size_t i = 0; i < programs.size();) {
        size_t j = i;
        while (j + 1 < programs.size() && programs[j + 1] == programs[j] + 1)
            ++j;
        if (!groups.empty())
            groups += ", ";
        groups += place(programs[i]);
        if (j > i)
            groups += "–" + place(programs[j]);
        i = j + 1;
    }
    return fmt::format("R{} {}", int(bank) - 9, groups);
}

void RegisterStore::storeRange(uint8_t bank, const PCMEffect& effect, const std::vector<uint8_t>& programs,
                               const std::vector<std::string>& names)
{
    StoreRangeJob job;
    job.bank = bank;
    job.effect = effect;
    for (size_t k = 0; k < programs.size() && k < names.size(); ++k)
        job.remaining.push_back({programs[k], names[k]});
    job.total = int(job.remaining.size());
    job.description = slotListText(bank, programs);
    if (job.remaining.empty())
        return;
    rangeJob_ = job;
    context_.log(fmt::format("Store {}: {} slots, {} … {}", job.description, job.total, job.remaining.front().name,
                             job.remaining.back().name));
    continueRange();
}

void RegisterStore::continueRange()
{
    const auto& current = rangeJob_.get();
    if (!current)
        return;
    const StoreRangeJob job = *current;
    if (job.remaining.empty()) {
        rangeJob_ = std::nullopt;
        context_.showStatus(fmt::format("Stored the current edit to {} ({} slots).", job.description, job.total));
        context_.log(fmt::format("Store {}: {} slot(s) written", job.description, job.total));
        return;
    }
    const StoreRangeJob::Slot slot = job.remaining.front();
    const std::string slotLabel = slotListText(job.bank, {slot.program});
    const auto completion = [this, job, slot] {
        auto running = rangeJob_.get();
        if (!running || running->bank != job.bank)
            return;
        if (running->written == 0)
            editor_.storedCurrentEdit(job.effect, job.bank, slot.program, slot.name);
        else
            editor_.storedSlot(job.effect, job.bank, slot.program, slot.name);
        if (!running->remaining.empty())
            running->remaining.erase(running->remaining.begin());
        ++running->written;
        rangeJob_ = running;
        continueRange();
    };
    const auto failure = [this, job, slotLabel](const std::string& reason) {
        const auto& running = rangeJob_.get();
        const int written = running ? running->written : 0;
        rangeJob_ = std::nullopt;
        context_.showError(
            fmt::format("Store stopped at {}: {}. {} slot(s) were written before it.", slotLabel, reason, written));
        context_.log("Store " + job.description + " stopped at " + slotLabel + ": " + reason);
    };
    try {
        writes_.write(job.effect, job.bank, slot.program, slot.name, completion, failure);
    } catch (const std::exception& error) {
        rangeJob_ = std::nullopt;
        context_.showError("Store stopped at " + slotLabel + ": " + error.what());
        return;
    }
    // The write may already have ended (a send refused at once); only a running job shows progress.
    if (rangeJob_.get() && writes_.isWriting())
        context_.showStatus(fmt::format("Storing {} · {} of {}: {} {}…", job.description, job.written + 1, job.total,
                                        slotLabel, slot.name));
}

void RegisterStore::recordStore(uint8_t bank, uint8_t program)
{
    programGenerations_[bank][program] = ++bankGenerations_[bank];
}

uint64_t RegisterStore::storeGeneration(uint8_t bank) const
{
    const auto it = bankGenerations_.find(bank);
    return it == bankGenerations_.end() ? 0 : it->second;
}

std::vector<uint8_t> RegisterStore::programsStoredSince(uint8_t bank, uint64_t generation) const
{
    std::vector<uint8_t> programs;
    if (const auto it = programGenerations_.find(bank); it != programGenerations_.end())
        for (const auto& [program, stored] : it->second)
            if (stored > generation)
                programs.push_back(program);
    return programs;
}

} // namespace ostrel
