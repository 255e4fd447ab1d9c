#include "devicemap/DeviceMapDirectReading.h"

#include "devicemap/DeviceMapRecordFields.h"
#include "platform/ConcurrentJobs.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ostrel {

namespace {

using Element = simdjson::dom::element;
using Kind = simdjson::dom::element_type;

// Whatever the general reader must look at: a value it refuses, or one that two readers could
// read apart. Never leaves this file.
struct LeaveToGeneralReader {};

template <class T, class Enable = void> struct Direct;

// The small unsigned fields: an integer in the type's whole range.
template <class T> struct DirectUnsigned {
    static void read(Element e, T& out)
    {
        int64_t value = 0;
        if (e.type() != Kind::INT64 || e.get_int64().get(value) || value < 0 ||
            value > int64_t(std::numeric_limits<T>::max()))
            throw LeaveToGeneralReader{};
        out = T(value);
    }
};
template <> struct Direct<uint8_t> : DirectUnsigned<uint8_t> {
};
template <> struct Direct<uint16_t> : DirectUnsigned<uint16_t> {
};

template <> struct Direct<int64_t> {
    static void read(Element e, int64_t& out)
    {
        if (e.type() != Kind::INT64 || e.get_int64().get(out))
            throw LeaveToGeneralReader{};
    }
};

template <> struct Direct<double> {
    static void read(Element e, double& out)
    {
        switch (e.type()) {
        case Kind::DOUBLE:
            if (e.get_double().get(out))
                throw LeaveToGeneralReader{};
            return;
        case Kind::INT64: {
            int64_t value = 0;
            if (e.get_int64().get(value))
                throw LeaveToGeneralReader{};
            out = double(value);
            return;
        }
        case Kind::UINT64: {
            uint64_t value = 0;
            if (e.get_uint64().get(value))
                throw LeaveToGeneralReader{};
            out = double(value);
            return;
        }
        default: throw LeaveToGeneralReader{};
        }
    }
};

template <> struct Direct<bool> {
    static void read(Element e, bool& out)
    {
        if (e.type() != Kind::BOOL || e.get_bool().get(out))
            throw LeaveToGeneralReader{};
    }
};

std::string_view textOf(Element e)
{
    std::string_view text;
    if (e.type() != Kind::STRING || e.get_string().get(text))
        throw LeaveToGeneralReader{};
    return text;
}

template <> struct Direct<std::string> {
    static void read(Element e, std::string& out) { out.assign(textOf(e)); }
};

template <class T> struct Direct<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(Element e, T& out)
    {
        if (!fromRawText(textOf(e), out))
            throw LeaveToGeneralReader{};
    }
};

template <class T> struct Direct<std::vector<T>> {
    static void read(Element e, std::vector<T>& out)
    {
        simdjson::dom::array array;
        if (e.type() != Kind::ARRAY || e.get_array().get(array))
            throw LeaveToGeneralReader{};
        out.clear();
        out.reserve(array.size());
        for (const Element element : array)
            Direct<T>::read(element, out.emplace_back());
    }
};

// One object's keys, checked to be listed once each: sorted strictly, as the canonical map lists
// them. Where a key repeats the general reader takes the last; this reader takes no chances.
class Keys {
public:
    explicit Keys(Element e)
    {
        simdjson::dom::object object;
        if (e.type() != Kind::OBJECT || e.get_object().get(object))
            throw LeaveToGeneralReader{};
        for (const auto field : object) {
            if (count_ > 0 && !(entryAt(count_ - 1).key < field.key))
                throw LeaveToGeneralReader{};
            if (count_ < inline_.size())
                inline_[count_] = {field.key, field.value};
            else
                more_.push_back({field.key, field.value});
            ++count_;
        }
    }

    // The value of `key`, or nothing when it is absent or null (which the readers treat alike).
    std::optional<Element> find(std::string_view key) const
    {
        for (size_t i = 0; i < count_; ++i) {
            const auto& entry = entryAt(i);
            if (entry.key.size() == key.size() && entry.key == key) {
                if (entry.value.type() == Kind::NULL_VALUE)
                    return std::nullopt;
                return entry.value;
            }
        }
        return std::nullopt;
    }

private:
    struct Entry {
        std::string_view key;
        Element value;
    };
    const Entry& entryAt(size_t i) const { return i < inline_.size() ? inline_[i] : more_[i - inline_.size()]; }

    std::array<Entry, 24> inline_{};
    std::vector<Entry> more_;
    size_t count_ = 0;
};

class FieldReader {
public:
    explicit FieldReader(const Keys& keys) : keys_(keys) {}

    template <class T> void operator()(const char* key, T& field)
    {
        const auto value = keys_.find(key);
        if (!value)
            throw LeaveToGeneralReader{};
        Direct<T>::read(*value, field);
    }
    template <class T> void operator()(const char* key, std::optional<T>& field)
    {
        const auto value = keys_.find(key);
        if (!value) {
            field.reset();
            return;
        }
        Direct<T>::read(*value, field.emplace());
    }

private:
    const Keys& keys_;
};

// Records: every type that describes its keys through fields().
template <class T, class Enable> struct Direct {
    static void read(Element e, T& out)
    {
        const Keys keys(e);
        FieldReader reader(keys);
        fields(reader, out);
    }
};

// Records: every type read through fields(); lists of them are where a map's bulk lies.
template <class T> struct IsList : std::false_type {
};
template <class T> struct IsList<std::vector<T>> : std::true_type {
};
template <class T>
constexpr bool isRecord = std::is_class_v<T> && !std::is_same_v<T, std::string> && !IsList<T>::value;
template <class T> struct IsListOfRecords : std::false_type {
};
template <class T> struct IsListOfRecords<std::vector<T>> : std::bool_constant<isRecord<T>> {
};

// Most of a map is long lists of records (value-text tables, presets, parameters): each is read in
// pieces of this many, so that a few threads share them.
constexpr size_t recordsPerPiece = 64;
constexpr size_t readingThreads = 4;

// Reads a record as FieldReader does, but leaves the bulk to jobs: each list of records in pieces,
// each record within it the same way, the other values where they stand. Every job writes a place
// of its own, which exists before the jobs run; the pieces read what the tree holds, which no one
// changes while they run.
class SectionReader {
public:
    SectionReader(const Keys& keys, ConcurrentJobs& jobs) : keys_(keys), jobs_(jobs) {}

    template <class T> void operator()(const char* key, T& field)
    {
        const auto value = keys_.find(key);
        if (!value)
            throw LeaveToGeneralReader{};
        read(*value, field);
    }
    template <class T> void operator()(const char* key, std::optional<T>& field)
    {
        const auto value = keys_.find(key);
        if (!value) {
            field.reset();
            return;
        }
        read(*value, field.emplace());
    }

private:
    template <class T> void read(Element e, T& field)
    {
        if constexpr (isRecord<T>) {
            const Keys keys(e);
            SectionReader inner(keys, jobs_);
            fields(inner, field);
        } else if constexpr (IsListOfRecords<T>::value) {
            readInPieces(e, field);
        } else {
            Direct<T>::read(e, field);
        }
    }

    template <class T> void readInPieces(Element e, std::vector<T>& out)
    {
        simdjson::dom::array array;
        if (e.type() != Kind::ARRAY || e.get_array().get(array))
            throw LeaveToGeneralReader{};
        out.clear();
        out.resize(array.size());
        auto element = array.begin();
        for (size_t first = 0; first < out.size(); first += recordsPerPiece) {
            const size_t last = std::min(out.size(), first + recordsPerPiece);
            jobs_.add([element, first, last, &out] {
                auto at = element;
                for (size_t index = first; index < last; ++index, ++at)
                    Direct<T>::read(*at, out[index]);
            });
            for (size_t index = first; index < last; ++index)
                ++element;
        }
    }

    const Keys& keys_;
    ConcurrentJobs& jobs_;
};

} // namespace

static_assert(DeviceMapDocument::readingPadding >= simdjson::SIMDJSON_PADDING);

std::optional<DeviceMapDocument> readDeviceMapDocumentDirectly(std::span<const uint8_t> bytes, bool followedByPadding)
{
    // An empty file's span has no data pointer, which the parser copies from; it is no map either.
    if (bytes.empty())
        return std::nullopt;
    simdjson::dom::parser parser;
    Element root;
    if (parser.parse(bytes.data(), bytes.size(), !followedByPadding).get(root))
        return std::nullopt;
    try {
        DeviceMapDocument document;
        ConcurrentJobs jobs;
        const Keys keys(root);
        SectionReader reader(keys, jobs);
        fields(reader, document);
        jobs.run(ConcurrentJobs::threadsFor(readingThreads));
        return document;
    } catch (const LeaveToGeneralReader&) {
        return std::nullopt;
    }
}

} // namespace ostrel
