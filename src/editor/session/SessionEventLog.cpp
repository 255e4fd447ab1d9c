/*
 * Stamps each line with one clock reading, hands it to the diagnostic file if one is set and puts
 * it at the front of a bounded list. A burst of lines reaches the log views through one delayed
 * call, while a wholesale replacement tells them at once. New connection entries take the same
 * path as other lines, filtered by the highest entry id logged so far.
 */
#include "editor/session/SessionEventLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace ostrel {
namespace {

// The time of day in the user's standard time style.
std::string memoryLineTime(TimePoint time)
{
    const std::time_t seconds = toTimeT(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, "%X", &parts);
    return std::string(buffer, length);
}

} // namespace

SessionEventLog::SessionEventLog(SessionContext& context, std::function<void()> published,
                                 std::function<void()> announceSession)
    : context_(context), published_(std::move(published)), announceSession_(std::move(announceSession))
{
}

void SessionEventLog::log(const std::string& message)
{
    const TimePoint now = context_.date();
    if (file_)
        file_->write(DiagnosticLogFile::lineTime(now) + "  " + linePrefix_ + message);
    // The prefix goes to the file alone. Since new lines enter at the front, the resize drops the
    // oldest.
    lines_.insert(lines_.begin(), memoryLineTime(now) + "  " + message);
    if (lines_.size() > lineLimit)
        lines_.resize(lineLimit);
    schedulePublication();
}

void SessionEventLog::replace(const std::vector<std::string>& lines)
{
    // Left armed, an earlier line's publication would tell the views a second time. The one-off
    // session announcement stays pending, as only publishPending makes it.
    if (pendingPublication_)
        pendingPublication_->cancel();
    pendingPublication_.reset();
    const size_t count = std::min(lines.size(), lineLimit);
    lines_.assign(lines.begin(), lines.begin() + std::ptrdiff_t(count));
    published_();
}

void SessionEventLog::writeTo(std::shared_ptr<DiagnosticLogFile> file, std::string linePrefix)
{
    file_ = std::move(file);
    linePrefix_ = std::move(linePrefix);
}

void SessionEventLog::schedulePublication()
{
    // However many lines arrive meanwhile, the log views are told once.
    if (pendingPublication_)
        return;
    pendingPublication_ = context_.afterCancellable(publicationDelay, [this] { publishPending(); });
}

void SessionEventLog::publishPending()
{
    // Cleared first, so a line logged by an observer of the publication arms the next one.
    pendingPublication_.reset();
    published_();
    if (publishesOnSessionForTesting_) {
        publishesOnSessionForTesting_ = false;
        announceSession_();
    }
}

void SessionEventLog::followConnectionHistory(AnyPCM91Transport& transport)
{
    followedTransport_ = &transport;
    // History already present counts as seen. With an empty history no mark is set, and the first
    // entries pass whatever their ids.
    lastLoggedConnectionStatusID_.reset();
    for (const auto& entry : transport.connectionStatusHistory())
        lastLoggedConnectionStatusID_ = std::max(lastLoggedConnectionStatusID_.value_or(0), entry.id);
    // The transport announces before it changes: its new entries are read one turn later.
    connectionHistoryObservation_ =
        transport.objectWillChange().connect([this] { context_.after(0.0, [this] { logNewConnectionEntries(); }); });
}

void SessionEventLog::logNewConnectionEntries()
{
    auto entries = followedTransport_->connectionStatusHistory();
    // With a mark of 7 and entries 9, 7, 8, the filter drops 7, the sort logs 8 before 9, and 9
    // becomes the mark. A second pass queued by the same burst then finds nothing new.
    const auto last = lastLoggedConnectionStatusID_;
    std::erase_if(entries, [&](const MIDIConnectionStatusEntry& e) { return last && e.id <= *last; });
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    if (entries.empty())
        return;
    lastLoggedConnectionStatusID_ = entries.back().id;
    for (const auto& entry : entries)
        log("Connection: " + entry.message);
}

} // namespace ostrel
