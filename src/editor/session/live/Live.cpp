/*
 * Builds the live lanes, the sound's edits and the uploads as one heap object, and hands out
 * references into it that stay valid until `Live` is destroyed.
 */
#include "editor/session/live/Live.h"

#include "editor/session/live/LiveEdits.h"
#include "editor/session/live/SoundEdits.h"
#include "editor/session/live/SoundUploads.h"

namespace ostrel {

// Built in this order; the sound's edits keep a reference to the live lanes.
struct Live::Members {
    Members(SessionContext& context, DeviceLink& link, LiveHost& host)
        : edits(context, link, host), soundEdits(context, link, host, edits), uploads(context, link, host)
    {
    }

    LiveEdits edits;
    SoundEdits soundEdits;
    SoundUploads uploads;
};

Live::Live(SessionContext& context, DeviceLink& link, LiveHost& host)
    : members_(std::make_unique<Members>(context, link, host))
{
}

// Defined here, where `Members` is complete, since the unique_ptr needs the full type to delete
// it.
Live::~Live() = default;

LiveEdits& Live::edits()
{
    return members_->edits;
}
SoundEdits& Live::soundEdits()
{
    return members_->soundEdits;
}
SoundUploads& Live::uploads()
{
    return members_->uploads;
}

} // namespace ostrel
