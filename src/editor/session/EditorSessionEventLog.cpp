/*
 * Keeps the session's event log in memory, newest line first, and copies each logged line to a
 * diagnostic file when one is set. Logging a line arms one delayed publication on the main queue,
 * while replacing the whole log raises the observers' revision at once. The pending publication
 * handle is the shared state that tells whether a notice is already due.
 */
#include "editor/session/EditorSession.h"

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

void EditorSession::log(const std::string& message)
{
    const TimePoint now = environment_.wallClock();
    if (logging.diagnosticLogFile)
        logging.diagnosticLogFile->write(DiagnosticLogFile::lineTime(now) + "  " + logging.pluginLogPrefix + message);
    auto& buffer = logging.eventLogBuffer;
    // Inserting at the front keeps the newest line at index 0, so the resize below drops the
    // oldest one.
    buffer.insert(buffer.begin(), memoryLineTime(now) + "  " + message);
    if (buffer.size() > EditorSessionLogState::lineLimit)
        buffer.resize(EditorSessionLogState::lineLimit);
    scheduleEventLogPublication();
}

void EditorSession::replaceEventLog(const std::vector<std::string>& lines)
{
    // The revision raised below already announces what the pending publication would have, so that
    // one is dropped.
    if (logging.pendingEventLogPublication)
        logging.pendingEventLogPublication->cancel();
    logging.pendingEventLogPublication.reset();
    const size_t count = std::min(lines.size(), EditorSessionLogState::lineLimit);
    logging.eventLogBuffer.assign(lines.begin(), lines.begin() + std::ptrdiff_t(count));
    diagnosticPresentation_.raiseRevision();
}

void EditorSession::scheduleEventLogPublication()
{
    // However many lines arrive meanwhile, the log views are told once.
    if (logging.pendingEventLogPublication)
        return;
    logging.pendingEventLogPublication =
        mainQueue().asyncAfter(EditorSessionLogState::publicationDelay, [weak = weak_from_this()] {
            // The weak pointer lets the session go away during the delay; the callback then does
            // nothing.
            if (auto self = weak.lock())
                self->publishPendingEventLog();
        });
}

void EditorSession::publishPendingEventLog()
{
    // Cleared first, so a line logged by an observer of the revision arms the next publication.
    logging.pendingEventLogPublication.reset();
    diagnosticPresentation_.raiseRevision();
    // The flag works once: it is cleared before the notice goes out and has to be set again for
    // another.
    if (logging.publishesDiagnosticLogOnSessionForTesting) {
        logging.publishesDiagnosticLogOnSessionForTesting = false;
        sendWillChange();
    }
}

} // namespace ostrel
