/*
 * Translates between a PCMEffect and its fixed 1168-byte block. Decoding judges the five header
 * bytes first, then a Cursor walks the remaining fields in one fixed order; encoding checks the
 * array lengths and appends the same fields in the same order. Nothing in the block marks where a
 * field starts, so a changed width or order on one side must be matched on the other, or
 * everything after it shifts. Both directions refuse compressed effects and end by checking that
 * the whole block was used.
 */
#include "protocol/PCMEffectCodec.h"

#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

namespace ostrel::PCMEffectCodec {
namespace {

// Text widths in bytes. With them the block adds up: header 5, name 12, keywords 4, Soft Row 10,
// Type 2 words 64, Type 1 values 258, patches 310, and five controls of 101 bytes, 505, make 1168.
constexpr int nameWidth = 12;
constexpr int controlNameWidth = 20;
constexpr int labelWidth = 16;

// Walks the block front to back; a read past the end reports what it wanted and what was left.
class Cursor {
public:
    // Keeps a view, not a copy, so the block must outlive the cursor. The offset must not start
    // past the end, or the unsigned subtraction in remaining() would wrap; take() preserves this
    // by checking before it advances.
    explicit Cursor(std::span<const uint8_t> bytes, size_t offset) : bytes_(bytes), offset_(offset) {}

    std::span<const uint8_t> take(size_t count)
    {
        const size_t left = remaining();
        if (count > left)
            throw PCMProtocolError::truncated(int64_t(count), int64_t(left));
        auto result = bytes_.subspan(offset_, count);
        offset_ += count;
        return result;
    }
    uint8_t byte() { return take(1)[0]; }
    // Low byte first: 0x90 then 0x04 gives 0x0490, which is 1168.
    uint16_t word()
    {
        const auto pair = take(2);
        return uint16_t(pair[0] | pair[1] << 8);
    }
    // Accepts 0 and 1 alone. A bool could not keep another value, so encoding the effect again
    // would write a different byte.
    bool flag(const char* field)
    {
        const uint8_t value = byte();
        if (value > 1)
            throw PCMProtocolError::invalidBoolean(field, value);
        return value == 1;
    }
    size_t remaining() const { return bytes_.size() - offset_; }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_;
};

// Compares each active point with the one before it; equal positions fail too. Positions 0, 64, 64
// fail with a pointCount of 3 but pass with 2, as the third point is then inactive. The loop
// indexes points unchecked, so callers first make sure that pointCount is at most 8 and that eight
// points exist.
bool activePositionsRise(const PCMPatch& patch)
{
    // An unconnected patch may hold leftover points in any order, and a curve of fewer than two
    // points has nothing to compare.
    if (!patch.isConnected || patch.pointCount < 2)
        return true;
    for (size_t i = 1; i < patch.pointCount; ++i) {
        if (patch.points[i].position <= patch.points[i - 1].position)
            return false;
    }
    return true;
}

// Takes 101 bytes: the last value, a 20-byte name and five 16-byte labels. The labels run high,
// low, mid, high range, low range, and appendControl must keep that order.
PCMCustomControl readControl(Cursor& cursor, int id)
{
    PCMCustomControl control;
    control.id = id;
    control.lastValue = cursor.byte();
    control.name = PCM91SysEx::lexiconText(cursor.take(controlNameWidth));
    control.highLabel = PCM91SysEx::lexiconText(cursor.take(labelWidth));
    control.lowLabel = PCM91SysEx::lexiconText(cursor.take(labelWidth));
    control.midLabel = PCM91SysEx::lexiconText(cursor.take(labelWidth));
    control.highRangeLabel = PCM91SysEx::lexiconText(cursor.take(labelWidth));
    control.lowRangeLabel = PCM91SysEx::lexiconText(cursor.take(labelWidth));
    return control;
}

// Takes 31 bytes: seven of settings, then eight points of three bytes each. The id is the slot
// number from the caller, as the block does not store one.
PCMPatch readPatch(Cursor& cursor, int id)
{
    PCMPatch patch;
    patch.id = id;
    const uint8_t connected = cursor.byte();
    const uint8_t tempo = cursor.byte();
    if (connected > 1)
        throw PCMProtocolError::invalidBoolean("patch valid", connected);
    if (tempo > 1)
        throw PCMProtocolError::invalidBoolean("patch tempo", tempo);
    patch.isConnected = connected == 1;
    patch.tempoMode = tempo == 1;
    patch.sourceIndex = cursor.byte();
    patch.destinationListID = cursor.byte();
    patch.destinationListIndex = cursor.word();
    patch.pointCount = cursor.byte();
    // Must come before activePositionsRise, which uses pointCount as its loop limit over the eight
    // points.
    if (patch.pointCount > PCMPatch::storedPointCount)
        throw PCMProtocolError::invalidCount("patch point", PCMPatch::storedPointCount, patch.pointCount);
    patch.points.reserve(PCMPatch::storedPointCount);
    // Reads all eight whatever pointCount says. This keeps the cursor aligned for the next patch
    // and preserves the inactive points for encoding.
    for (int i = 0; i < PCMPatch::storedPointCount; ++i) {
        PCMStoredPatchPoint point;
        point.position = cursor.byte();
        point.value = cursor.word();
        patch.points.push_back(point);
    }
    if (!activePositionsRise(patch))
        throw PCMProtocolError::invalidPatchPoints();
    return patch;
}

// A text goes out as written when it is plain Lexicon ASCII (and fails when too long); anything
// else is first made sendable within the field.
void appendText(std::vector<uint8_t>& out, const std::string& text, int width)
{
    if (PCM91SysEx::isPlainLexiconASCII(text))
        PCM91SysEx::appendLexiconASCII(out, text, width);
    else
        PCM91SysEx::appendLexiconASCII(out, PCM91SysEx::sanitizedLexiconText(text, width), width);
}

// The counterpart of Cursor::word(): 1168 goes out as 0x90, 0x04.
void appendWord(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

void appendControl(std::vector<uint8_t>& out, const PCMCustomControl& control)
{
    out.push_back(control.lastValue);
    appendText(out, control.name, controlNameWidth);
    appendText(out, control.highLabel, labelWidth);
    appendText(out, control.lowLabel, labelWidth);
    appendText(out, control.midLabel, labelWidth);
    appendText(out, control.highRangeLabel, labelWidth);
    appendText(out, control.lowRangeLabel, labelWidth);
}

// Demands the exact length, since one element too many or too few would shift every later field.
void requireCount(const char* field, size_t actual, int required)
{
    if (actual != size_t(required))
        throw PCMProtocolError::invalidCount(field, required, int64_t(actual));
}

} // namespace

PCMEffect decode(std::span<const uint8_t> block)
{
    // Checked first because the header bytes below are indexed directly, without the cursor.
    if (block.size() != size_t(PCMEffect::byteCount))
        throw PCMProtocolError::invalidLength(PCMEffect::byteCount, int64_t(block.size()));
    const uint16_t byteCount = uint16_t(block[0] | block[1] << 8);
    // The rest of an empty register is ignored, whatever bytes it holds.
    if (byteCount == 0)
        return PCMEffect::emptyRegister();
    if (byteCount != PCMEffect::byteCount)
        throw PCMProtocolError::invalidByteCount(byteCount);
    // An algorithm the device no longer has leaves a zero-filled block naming the missing algorithm.
    if (block[2] == 0x7F)
        throw PCMProtocolError::algorithmUnavailable(block[3]);
    // Looks at bit 7 alone: flags of 0x81 are refused and 0x01 passes. A clear valid bit is no
    // error here; the flags are kept and isValid() reports it.
    if (block[4] & PCMEffect::compressedFlag)
        throw PCMProtocolError::compressedEffectUnsupported();

    PCMEffect effect;
    effect.algorithmID = block[2];
    effect.editMatrixPosition = block[3];
    effect.flags = block[4];
    // Starts after the two-byte count, the algorithm, the matrix position and the flags.
    Cursor cursor(block, 5);
    effect.name = PCM91SysEx::lexiconText(cursor.take(nameWidth));
    const auto keywords = cursor.take(PCMEffect::keywordCount);
    effect.keywordIndices.assign(keywords.begin(), keywords.end());
    const auto softRow = cursor.take(PCMEffect::softRowSlotCount);
    effect.softRowAssignments.assign(softRow.begin(), softRow.end());
    effect.type2Parameters.reserve(PCMEffect::type2ParameterCount);
    for (int i = 0; i < PCMEffect::type2ParameterCount; ++i)
        effect.type2Parameters.push_back(cursor.word());
    effect.type1Parameters.reserve(PCMEffect::type1ParameterCount);
    for (int i = 0; i < PCMEffect::type1ParameterCount; ++i) {
        // Three bytes per value: the tempo flag, then the packed quantity, low byte first. The two
        // bytes are kept as stored, so a tempo fraction needs no conversion here.
        const bool tempo = cursor.flag("tempo");
        const uint8_t low = cursor.byte();
        const uint8_t high = cursor.byte();
        effect.type1Parameters.push_back(PCMParameterValue{tempo, low, high});
    }
    effect.patches.reserve(PCMEffect::patchCount);
    for (int slot = 0; slot < PCMEffect::patchCount; ++slot)
        effect.patches.push_back(readPatch(cursor, slot));
    effect.customControls.reserve(PCMEffect::customControlCount);
    for (int control = 0; control < PCMEffect::customControlCount; ++control)
        effect.customControls.push_back(readControl(cursor, control));
    effect.adjust = readControl(cursor, PCMCustomControl::adjustID);
    // The block length is already known to be 1168, so bytes are left over only if a width or
    // count above no longer adds up to it.
    if (cursor.remaining() != 0)
        throw PCMProtocolError::trailingBytes(int64_t(cursor.remaining()));
    return effect;
}

std::vector<uint8_t> encode(const PCMEffect& effect)
{
    if (effect.isCompressed())
        throw PCMProtocolError::compressedEffectUnsupported();
    // Array lengths are settled before any byte is written; the checks on each patch follow in its
    // loop. A throw there discards only the local buffer.
    requireCount("keyword", effect.keywordIndices.size(), PCMEffect::keywordCount);
    requireCount("soft row", effect.softRowAssignments.size(), PCMEffect::softRowSlotCount);
    requireCount("Type 2 parameter", effect.type2Parameters.size(), PCMEffect::type2ParameterCount);
    requireCount("Type 1 parameter", effect.type1Parameters.size(), PCMEffect::type1ParameterCount);
    requireCount("patch", effect.patches.size(), PCMEffect::patchCount);
    requireCount("custom control", effect.customControls.size(), PCMEffect::customControlCount);

    std::vector<uint8_t> out;
    out.reserve(PCMEffect::byteCount);
    // Written as 1168 even for an effect from emptyRegister(), so decoding the result reads every
    // field instead of taking the empty-register shortcut.
    appendWord(out, PCMEffect::byteCount);
    out.push_back(effect.algorithmID);
    out.push_back(effect.editMatrixPosition);
    out.push_back(effect.flags);
    appendText(out, effect.name, nameWidth);
    out.insert(out.end(), effect.keywordIndices.begin(), effect.keywordIndices.end());
    out.insert(out.end(), effect.softRowAssignments.begin(), effect.softRowAssignments.end());
    for (uint16_t value : effect.type2Parameters)
        appendWord(out, value);
    for (const auto& value : effect.type1Parameters) {
        out.push_back(value.tempoMode ? 1 : 0);
        out.push_back(value.lowByte);
        out.push_back(value.highByte);
    }
    for (const auto& patch : effect.patches) {
        // This limit and the eight-point check after it both guard the indexing in
        // activePositionsRise, so they must stay ahead of it.
        if (patch.pointCount > PCMPatch::storedPointCount)
            throw PCMProtocolError::invalidCount("patch point", PCMPatch::storedPointCount, patch.pointCount);
        requireCount("stored patch point", patch.points.size(), PCMPatch::storedPointCount);
        if (!activePositionsRise(patch))
            throw PCMProtocolError::invalidPatchPoints();
        out.push_back(patch.isConnected ? 1 : 0);
        out.push_back(patch.tempoMode ? 1 : 0);
        out.push_back(patch.sourceIndex);
        out.push_back(patch.destinationListID);
        appendWord(out, patch.destinationListIndex);
        out.push_back(patch.pointCount);
        // Inactive points are written too, which keeps each patch at 31 bytes.
        for (const auto& point : patch.points) {
            out.push_back(point.position);
            appendWord(out, point.value);
        }
    }
    for (const auto& control : effect.customControls)
        appendControl(out, control);
    appendControl(out, effect.adjust);
    // Catches a text that did not fill its field exactly, or a field added without adjusting
    // byteCount.
    if (out.size() != size_t(PCMEffect::byteCount))
        throw PCMProtocolError::invalidLength(PCMEffect::byteCount, int64_t(out.size()));
    return out;
}

} // namespace ostrel::PCMEffectCodec
