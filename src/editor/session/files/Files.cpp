/*
 * Builds the parts of the files concern together in one allocation and hands out references to
 * them, valid as long as the Files object lives. The parts share the session's context and host,
 * and some are given others: the documents get the openings, the saved record gets Offline mode
 * and the settings.
 */
#include "editor/session/files/Files.h"

#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/FilesHost.h"
#include "editor/session/files/LastSessionFile.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/files/SessionDocuments.h"
#include "editor/session/files/SoundOpenings.h"

#include <utility>

namespace ostrel {

struct Files::Members {
    Members(SessionContext& context, DeviceLink& link, FilesHost& host, ObservableObject& owner,
            std::filesystem::path lastSessionFile)
        : lastSession(context, host, std::move(lastSessionFile)), documents(context, link, host, openings),
          openings(context, link, host), offline(context, link, host, owner), settings(context, host, owner),
          savedRecord(context, host, offline, settings, owner)
    {
    }

    // The order of these declarations decides construction, and destruction runs in reverse.
    // documents receives openings before that is built, so its constructor may bind the reference
    // but not call through it.
    LastSessionFile lastSession;
    SessionDocuments documents;
    SoundOpenings openings;
    OfflineMode offline;
    DeviceSettings settings;
    SavedSessionRecord savedRecord;
};

Files::Files(SessionContext& context, DeviceLink& link, FilesHost& host, ObservableObject& owner,
             std::filesystem::path lastSessionFile)
    : members_(std::make_unique<Members>(context, link, host, owner, std::move(lastSessionFile)))
{
}

// Defined here because unique_ptr can delete Members only where the type is complete.
Files::~Files() = default;

LastSessionFile& Files::lastSession()
{
    return members_->lastSession;
}

// A const unique_ptr still gives changeable access, so the const return type is what protects the
// part.
const LastSessionFile& Files::lastSession() const
{
    return members_->lastSession;
}

SessionDocuments& Files::documents()
{
    return members_->documents;
}

const SessionDocuments& Files::documents() const
{
    return members_->documents;
}

SoundOpenings& Files::openings()
{
    return members_->openings;
}

const SoundOpenings& Files::openings() const
{
    return members_->openings;
}

OfflineMode& Files::offline()
{
    return members_->offline;
}

const OfflineMode& Files::offline() const
{
    return members_->offline;
}

DeviceSettings& Files::settings()
{
    return members_->settings;
}

const DeviceSettings& Files::settings() const
{
    return members_->settings;
}

SavedSessionRecord& Files::savedRecord()
{
    return members_->savedRecord;
}

const SavedSessionRecord& Files::savedRecord() const
{
    return members_->savedRecord;
}

} // namespace ostrel
