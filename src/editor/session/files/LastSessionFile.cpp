#include "editor/session/files/LastSessionFile.h"

#include "editor/documents/DocumentError.h"
#include "editor/session/files/FilesHost.h"
#include "platform/FileIO.h"

#include <fmt/format.h>

namespace ostrel {
namespace fs = std::filesystem;

namespace {

// The time stamp a record is compared with: only its content counts.
constexpr TimePoint neutralTime{};

bool isReadable(const PersistedEditorSession& record)
{
    return record.schemaVersion >= PersistedEditorSession::firstSchemaVersion &&
           record.schemaVersion <= PersistedEditorSession::currentSchemaVersion;
}

} // namespace

LastSessionFile::LastSessionFile(SessionContext& context, FilesHost& host, fs::path file)
    : context_(context), host_(host), file_(std::move(file))
{
}

void LastSessionFile::restore(const fs::path& file)
{
    removeStaleTemporaryFiles(file, abandonedTemporaryFileAge);
    std::error_code readError;
    const auto bytes = readFileBytes(file, readError, maximumFileBytes);
    if (!bytes) {
        if (!nothingAt(file, readError))
            keepDamaged(file, fmt::format("The file “{}” couldn’t be opened: {}.", file.filename().string(),
                                          readError.message()));
        return;
    }
    PersistedEditorSession record;
    try {
        record = PersistedEditorSession::decode(*bytes);
    } catch (const std::exception& error) {
        keepDamaged(file, error.what());
        return;
    }
    if (record.schemaVersion > PersistedEditorSession::currentSchemaVersion) {
        // Written by a newer version of the program: keep it for that version, never replace it.
        std::error_code moveError;
        const auto label = fmt::format("schema {}", record.schemaVersion);
        const auto aside = moveAside(
            file, [&](int number) { return asideFileName(file, label, number); }, moveError);
        if (!aside) {
            keepsForeign_ = true;
            context_.log(fmt::format("The last session was saved by a newer version (schema {}); it was left as it "
                                     "is and this session will not be remembered: {}",
                                     record.schemaVersion, moveError.message()));
        } else {
            context_.log(fmt::format("The last session was saved by a newer version (schema {}); kept it as “{}” "
                                     "and started fresh",
                                     record.schemaVersion, aside->filename().string()));
        }
        return;
    }
    if (record.schemaVersion < PersistedEditorSession::firstSchemaVersion) {
        // No version of the program writes such a number: the file is damaged, not foreign.
        keepDamaged(file, fmt::format("The file “{}” couldn’t be opened because it isn’t in the correct format "
                                      "(schema version {}).",
                                      file.filename().string(), record.schemaVersion));
        return;
    }
    host_.applySessionRecord(record);
}

void LastSessionFile::keepDamaged(const fs::path& file, const std::string& description)
{
    // The file is the user's: moved aside it stays byte for byte, and the next write cannot
    // replace it (a file that is only unreadable may well be read again after a chmod).
    context_.log("Could not restore the last session: " + description);
    std::error_code moveError;
    const auto aside = moveAside(
        file, [&](int number) { return asideFileName(file, "damaged", number); }, moveError);
    std::string kept;
    if (aside) {
        kept = fmt::format("The file was kept as “{}”.", aside->string());
    } else {
        if (file == file_)
            keepsForeign_ = true;
        kept = fmt::format("The file could not be moved aside ({}), so it is left as it is and this session will not "
                           "be remembered.",
                           moveError.message());
    }
    context_.log(kept);
    const std::string told = "The last session could not be restored: " + description + " " + kept;
    context_.showError(told);
}

bool LastSessionFile::applyRestored(std::span<const uint8_t> bytes)
{
    const auto record = PersistedEditorSession::decode(bytes);
    if (!isReadable(record))
        return false;
    host_.applySessionRecord(record);
    return true;
}

void LastSessionFile::startObserving()
{
    observing_ = true;
    lastContent_ = host_.recordSession(neutralTime);
    changes_ = host_.observeChanges([this] { editorMayHaveChanged(); });
}

void LastSessionFile::editorMayHaveChanged()
{
    if (!observing_)
        return;
    auto record = host_.recordSession(neutralTime);
    if (lastContent_ == record)
        return;
    lastContent_ = std::move(record);
    // A newer change restarts the wait: one write follows a burst of changes.
    const uint64_t generation = ++writeGeneration_;
    pendingWrite_ = generation;
    context_.after(writeDelay, [this, generation] {
        if (pendingWrite_ == generation)
            writeNow();
    });
}

void LastSessionFile::write(const fs::path& file)
{
    pendingWrite_.reset();
    if (keepsForeign_ && file == file_)
        return;
    auto record = host_.recordSession(context_.date());
    try {
        std::error_code error = createPrivateFolders(file.parent_path());
        if (error)
            throw DocumentError::fileWrite(file.filename().string(), error);
        const auto bytes = record.encoded();
        if ((error = context_.writeFile(file, bytes)))
            throw DocumentError::fileWrite(file.filename().string(), error);
        record.savedAt = neutralTime;
        lastContent_ = std::move(record);
    } catch (const std::exception& error) {
        // Nothing counts as written, so the next change tries again.
        lastContent_.reset();
        const std::string line = std::string("Could not remember the last session: ") + error.what();
        context_.log(line);
        // Said once in the window: a full disk would otherwise bring it back on every change.
        if (!toldWriteProblem_) {
            toldWriteProblem_ = true;
            context_.showError(line);
        }
    }
}

} // namespace ostrel
