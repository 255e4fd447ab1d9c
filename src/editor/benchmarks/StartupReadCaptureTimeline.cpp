/*
 * Turns a recorded session into a table that maps each data request to its timed packets and
 * complete reply. The traffic file and the "frames.jsonl" beside it are read line by line, grouped
 * by query ID, then joined and checked against each other. load builds the table from the main
 * capture, borrows the 0x1C replies from a second capture when the first has none, and accepts the
 * result only if each required message ID occurs. Contradictory or absent content throws a
 * TimelineError and a failed read throws the file system's error, so a caller never receives a
 * partial table.
 */
#include "editor/benchmarks/StartupReadCaptureTimeline.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace ostrel {

namespace fs = std::filesystem;
using Timeline = StartupReadCaptureTimeline;

// Not in ascending order, which is why load sorts the missing IDs before it reports them. An ID
// counts as present with a single transaction; how many replies a full read needs is decided
// elsewhere, in the replay's summary.
const std::vector<uint8_t> StartupReadCaptureTimeline::requiredMessageIDs{0x02, 0x24, 0x12, 0x1C, 0x16, 0x17};

// For a file that does not exist. The three factories are the only way to build the error, so the
// kind and the wording cannot drift apart.
Timeline::TimelineError Timeline::TimelineError::missingEvidence(const std::string& path)
{
    return {Kind::missingEvidence, "AE1 startup-read capture evidence is missing at " + path + "."};
}

// For content that is there but unusable: a bad JSON line, an unreadable packet, packets that
// disagree with their frame, or a request recorded twice.
Timeline::TimelineError Timeline::TimelineError::malformedEvidence(const std::string& detail)
{
    return {Kind::malformedEvidence, "AE1 startup-read capture evidence is malformed: " + detail};
}

// For a readable capture that lacks something: a query's complete frame, its raw packets, or a
// required message ID.
Timeline::TimelineError Timeline::TimelineError::incompleteEvidence(const std::string& detail)
{
    return {Kind::incompleteEvidence, "AE1 startup-read capture evidence is incomplete: " + detail};
}

namespace {

// One line of a capture file; every key may be absent.
struct Row {
    std::optional<std::string> context;
    std::optional<std::string> direction;
    std::optional<double> elapsedSeconds;
    std::optional<std::string> hex;
    std::optional<std::string> kind;
    std::optional<int64_t> queryID;
    std::optional<int64_t> sequence;
};

// An absent key leaves the field empty, but a key that is present with the wrong type throws. JSON
// null counts as present, so "hex": null is refused rather than treated as absent.
template <class T, class Check>
void readField(const nlohmann::json& object, const char* key, std::optional<T>& field, Check isRightType)
{
    const auto it = object.find(key);
    if (it == object.end())
        return;
    if (!isRightType(*it))
        throw std::invalid_argument(fmt::format("\"{}\" has the wrong type", key));
    field = it->template get<T>();
}

// Whatever goes wrong in one line, be it a parse error or a wrong type, leaves here as
// malformedEvidence with the file name in front, so callers need to handle only one kind of
// failure.
Row decodeRow(const std::string& line, const fs::path& file)
{
    const std::string fileName = file.filename().string();
    try {
        const auto object = nlohmann::json::parse(line);
        // find on a JSON value that is not an object just returns end(), so without this check a
        // line such as [1] would pass as a row with no fields.
        if (!object.is_object())
            throw std::invalid_argument("the line is not a JSON object");
        Row row;
        const auto isString = [](const nlohmann::json& v) { return v.is_string(); };
        // True for signed and unsigned integers but not for 3.0, so IDs have to be written without
        // a fraction. elapsedSeconds accepts either form.
        const auto isInteger = [](const nlohmann::json& v) { return v.is_number_integer(); };
        readField(object, "context", row.context, isString);
        readField(object, "direction", row.direction, isString);
        readField(object, "elapsedSeconds", row.elapsedSeconds, [](const nlohmann::json& v) { return v.is_number(); });
        readField(object, "hex", row.hex, isString);
        readField(object, "kind", row.kind, isString);
        readField(object, "queryID", row.queryID, isInteger);
        readField(object, "sequence", row.sequence, isInteger);
        return row;
    } catch (const std::exception& error) {
        throw Timeline::TimelineError::malformedEvidence(fileName + ": " + error.what());
    }
}

// Opened in binary mode so the bytes arrive untranslated. An empty file gives an empty string, not
// an error.
std::string readWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw fs::filesystem_error("cannot open the capture file", file, std::error_code(errno, std::generic_category()));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw fs::filesystem_error("cannot read the capture file", file, std::make_error_code(std::errc::io_error));
    return text.str();
}

// The rows of one context, grouped by query in file order; rows without a query are not used.
std::map<int64_t, std::vector<Row>> queryGroups(const fs::path& file, const std::string& context,
                                                const std::optional<std::string>& kind)
{
    std::map<int64_t, std::vector<Row>> groups;
    std::istringstream lines(readWhole(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        // Decoding comes before the filter, so one malformed line fails the load even when it
        // belongs to another context.
        auto row = decodeRow(line, file);
        // An absent context or kind compares unequal to a wanted one, so such rows drop out here.
        // An empty `kind` argument accepts every kind.
        if (row.context != context || (kind && row.kind != kind) || !row.queryID)
            continue;
        groups[*row.queryID].push_back(std::move(row));
    }
    return groups;
}

// Joins the two files on the query ID. Queries that are not readable data requests are skipped
// without a word; once a query is known to be a data request, any gap in its answer is an error,
// because the replay would otherwise send a reply the device never gave.
std::map<Timeline::RequestKey, Timeline::Transaction> contextTransactions(const fs::path& trafficFile, const std::string& context)
{
    const fs::path framesFile = trafficFile.parent_path() / "frames.jsonl";
    if (!fs::exists(framesFile))
        throw Timeline::TimelineError::missingEvidence(framesFile.string());
    const auto traffic = queryGroups(trafficFile, context, std::nullopt);
    const auto frames = queryGroups(framesFile, context, std::string("message"));

    std::map<Timeline::RequestKey, Timeline::Transaction> result;
    for (const auto& [query, rows] : traffic) {
        // The first send row in file order stands for the query, and its time is the zero point
        // for the delays of all packets.
        const auto request = std::find_if(rows.begin(), rows.end(), [](const Row& row) {
            return row.kind == "send" && row.direction == "send";
        });
        if (request == rows.end() || !request->elapsedSeconds)
            continue;
        const auto requestBytes = Timeline::bytesFromHex(request->hex);
        if (!requestBytes)
            continue;
        std::optional<PCMDataRequest> dataRequest;
        try {
            // Bytes that do not decode throw, which leaves `dataRequest` empty, so the query is
            // skipped just like a message of another type.
            const auto decoded = PCM91SysEx::decode(*requestBytes);
            if (const auto* asked = std::get_if<PCMDataRequest>(&decoded))
                dataRequest = *asked;
        } catch (const std::exception&) {
        }
        // Parameter writes and everything else the editor sends have no answer to replay.
        if (!dataRequest)
            continue;

        // Only the query's first complete message is used. No frame at all and a frame with
        // unreadable hex both end in the error below.
        const auto frame = frames.find(query);
        const auto complete = frame == frames.end() || frame->second.empty()
                                  ? std::nullopt
                                  : Timeline::bytesFromHex(frame->second.front().hex);
        if (!complete)
            throw Timeline::TimelineError::incompleteEvidence(fmt::format("query {} has no complete frame", query));

        // Pointers into `traffic`, which is const and outlives the loop, so sorting moves no
        // packet text.
        std::vector<const Row*> packetRows;
        for (const auto& row : rows)
            if (row.kind == "packet" && row.direction == "receive")
                packetRows.push_back(&row);
        // Rows without a sequence number count as 0 and go first. The stable sort keeps equal
        // numbers in file order, so a capture with no numbers at all still replays as written.
        std::stable_sort(packetRows.begin(), packetRows.end(), [](const Row* a, const Row* b) {
            return a->sequence.value_or(0) < b->sequence.value_or(0);
        });
        Timeline::Transaction transaction;
        transaction.completeMessage = *complete;
        std::vector<uint8_t> joined;
        for (const Row* row : packetRows) {
            const auto bytes = Timeline::bytesFromHex(row->hex);
            if (!row->elapsedSeconds || !bytes)
                throw Timeline::TimelineError::malformedEvidence(fmt::format("query {} contains an invalid packet", query));
            // A request at 4.20 s and a packet at 4.25 s give a delay of 0.05 s. A packet stamped
            // before its request is clamped to 0, as the replay cannot answer before it is asked.
            transaction.packets.push_back({std::max(0.0, *row->elapsedSeconds - *request->elapsedSeconds), *bytes});
            joined.insert(joined.end(), bytes->begin(), bytes->end());
        }
        if (transaction.packets.empty())
            throw Timeline::TimelineError::incompleteEvidence(fmt::format("query {} has no raw packets", query));
        // Catches a lost, repeated or misordered packet, and gives the replay its guarantee that
        // the batches add up to the message it finally delivers.
        if (joined != transaction.completeMessage)
            throw Timeline::TimelineError::malformedEvidence(
                fmt::format("query {} packet bytes do not equal its complete frame", query));

        Timeline::RequestKey key{dataRequest->requestedMessageID, dataRequest->parameters};
        // The replay looks a reply up by message ID and parameters alone, so two answers to the
        // same request would leave it no way to choose.
        if (result.count(key))
            throw Timeline::TimelineError::malformedEvidence(
                fmt::format("duplicate request 0x{:02X} {}", key.messageID, Timeline::hexText(key.parameters)));
        result.emplace(std::move(key), std::move(transaction));
    }
    return result;
}

bool hasMessage(const std::map<Timeline::RequestKey, Timeline::Transaction>& table, uint8_t messageID)
{
    return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.first.messageID == messageID; });
}

} // namespace

// `path` replaces only the main capture; its rows are still filtered by the fixed primary context,
// and the supplementary path stays the same.
StartupReadCaptureTimeline StartupReadCaptureTimeline::load(const std::optional<std::string>& path)
{
    const fs::path primary = resolveCapturePath(path.value_or(primaryCapturePath));
    if (!fs::exists(primary))
        throw TimelineError::missingEvidence(primary.string());
    StartupReadCaptureTimeline timeline;
    timeline.transactions = contextTransactions(primary, primaryContext);
    std::vector<std::string> sources{primary.string()};

    // An older capture step asked for no custom control names; a later recording did.
    if (!hasMessage(timeline.transactions, 0x1C)) {
        const fs::path supplementary = resolveCapturePath(supplementaryCapturePath);
        if (!fs::exists(supplementary))
            throw TimelineError::missingEvidence(supplementary.string());
        // The whole supplementary context is checked, so an error in one of its other queries also
        // ends the load. Nothing is overwritten, since this branch runs only when the table holds
        // no 0x1C entry.
        for (auto& [key, transaction] : contextTransactions(supplementary, supplementaryContext))
            if (key.messageID == 0x1C)
                timeline.transactions.insert_or_assign(key, std::move(transaction));
        sources.push_back(supplementary.string());
    }

    std::set<uint8_t> present;
    for (const auto& entry : timeline.transactions)
        present.insert(entry.first.messageID);
    std::vector<uint8_t> missing;
    for (const auto id : requiredMessageIDs)
        if (!present.count(id))
            missing.push_back(id);
    std::sort(missing.begin(), missing.end());
    if (!missing.empty()) {
        std::string detail = "missing message IDs ";
        for (size_t i = 0; i < missing.size(); ++i)
            detail += (i ? ", " : "") + fmt::format("0x{:02X}", missing[i]);
        throw TimelineError::incompleteEvidence(detail);
    }
    for (size_t i = 0; i < sources.size(); ++i)
        timeline.sourcePath += (i ? " + " : "") + sources[i];
    return timeline;
}

// Works on the text of the path alone: the file need not exist and symbolic links are not
// followed. From /work, "a/../b.jsonl" becomes /work/b.jsonl.
fs::path StartupReadCaptureTimeline::resolveCapturePath(const std::string& path)
{
    fs::path resolved(path);
    if (resolved.is_relative())
        resolved = fs::current_path() / resolved;
    return resolved.lexically_normal();
}

std::string StartupReadCaptureTimeline::hexText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (const auto byte : bytes)
        text += (text.empty() ? "" : " ") + fmt::format("{:02X}", byte);
    return text;
}

// Absent text gives nothing, but empty text gives an empty vector, which callers see as a valid
// result. "F0 06" gives two bytes; "F006" and "F0 6" are refused because each token must be
// exactly two digits.
std::optional<std::vector<uint8_t>> StartupReadCaptureTimeline::bytesFromHex(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    std::istringstream pieces(*text);
    for (std::string piece; pieces >> piece;) {
        // isxdigit is undefined for negative values, hence the casts, and the digit check keeps
        // stoul from throwing.
        if (piece.size() != 2 || !std::isxdigit(static_cast<unsigned char>(piece[0])) ||
            !std::isxdigit(static_cast<unsigned char>(piece[1])))
            return std::nullopt;
        bytes.push_back(uint8_t(std::stoul(piece, nullptr, 16)));
    }
    return bytes;
}

} // namespace ostrel
