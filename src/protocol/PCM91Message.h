/*
 * Plain value records for decoded messages, gathered at the end into one variant, so that a single
 * value can carry whichever kind arrived and a reader picks by its type. Equality is defaulted and
 * compares all members, so two messages with the same content but unequal headers are not equal.
 * The records check nothing themselves; their few predicates and packed bytes are worked out from
 * the stored fields at each call. A default-constructed PCM91Message holds an empty system
 * configuration, the first alternative, and not an empty state.
 */
#pragma once

#include "protocol/PCMEffect.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// The decoded form of every message the device sends, one record per kind. Records start with
// the header of the frame they came from. Numbers the device reports (banks, programs, control
// IDs outside the device's ranges) are passed on as received, for the editor to judge.

struct PCMSystemConfiguration {
    // The id has to be read from here and not from the place in the list: with banks 0 and 2
    // present, the entry at index 1 is bank 2.
    struct Bank {
        uint8_t id = 0;
        uint8_t programCount = 0;
        bool isReadOnly = false;
        friend bool operator==(const Bank&, const Bank&) = default;
    };
    PCMSysExHeader header;
    uint8_t majorVersion = 0;
    uint8_t minorVersion = 0;
    std::vector<Bank> banks; // only the banks present; ids may have gaps
    std::vector<uint8_t> algorithmIDs;
    friend bool operator==(const PCMSystemConfiguration&, const PCMSystemConfiguration&) = default;
};

struct PCMEffectBankDump {
    PCMSysExHeader header;
    uint8_t bank = 0;
    std::string bankLabel;
    // The vector types do not enforce these two counts, and a default record has both lists empty,
    // so check the size before using a program number as an index.
    std::vector<std::string> rowLabels; // five
    std::vector<PCMEffect> effects;     // fifty
    friend bool operator==(const PCMEffectBankDump&, const PCMEffectBankDump&) = default;
};

struct PCMSingleEffectDump {
    PCMSysExHeader header;
    uint8_t bank = 0;
    uint8_t program = 0;
    PCMEffect effect;
    // Both numbers have to be 127: bank 127 with program 3 does not count as the edit buffer. The
    // pair is a marker here, so do not look it up as a stored program.
    bool isCurrentEditBuffer() const { return bank == 127 && program == 127; }
    friend bool operator==(const PCMSingleEffectDump&, const PCMSingleEffectDump&) = default;
};

struct PCMParameterValueMessage {
    PCMSysExHeader header;
    // Type and offset name a parameter together; the same offset under another type is a different
    // parameter. The default type only fills the field until a decoder sets it.
    PCMParameterType type = PCMParameterType::patchable;
    uint8_t offset = 0;
    PCMParameterValue value;
    friend bool operator==(const PCMParameterValueMessage&, const PCMParameterValueMessage&) = default;
};

struct PCMPatchAssignmentPoint {
    uint8_t position = 0;
    uint16_t value = 0;
    uint8_t numerator = 0;
    // Zero in a default point, so test it before dividing the numerator by it.
    uint8_t denominator = 0;
    friend bool operator==(const PCMPatchAssignmentPoint&, const PCMPatchAssignmentPoint&) = default;
};

struct PCMPatchAssignment {
    PCMSysExHeader header;
    uint8_t patchID = 0;
    uint8_t sourceIndex = 0;
    uint8_t destinationOffset = 0;
    // Kept apart from points.size(), which does not tell whether the patch is in use: with eight
    // points stored and a count of 0, isConnected() is false. A count of 2 with destination 0x7F
    // is not connected either.
    uint8_t pointCount = 0;
    std::vector<PCMPatchAssignmentPoint> points; // all eight, as sent
    // The device reports an unused patch with no points or with destination 0x7F.
    bool isConnected() const { return pointCount != 0 && destinationOffset != 0x7F; }
    friend bool operator==(const PCMPatchAssignment&, const PCMPatchAssignment&) = default;
};

struct PCMParameterSpecification {
    PCMSysExHeader header;
    PCMParameterType type = PCMParameterType::patchable;
    uint8_t offset = 0;
    // Kept whole as received; the two predicates below each test one bit and leave the others
    // alone.
    uint8_t flags = 0;
    std::string rowName;
    std::string parameterName;
    uint16_t maximumValue = 0;
    uint8_t destinationListID = 0;
    uint8_t destinationListIndex = 0;
    bool supportsTempoMode() const { return (flags & 0x01) != 0; }
    // This bit works the other way round from the tempo bit: set, it rules patching out. Flags
    // 0x09 mean tempo mode but no patching, while 0x01 with destination list 2 allows both. List
    // 0x7F rules patching out whatever the flags say.
    bool isPatchable() const { return (flags & 0x08) == 0 && destinationListID != 0x7F; }
    friend bool operator==(const PCMParameterSpecification&, const PCMParameterSpecification&) = default;
};

struct PCMParameterDisplay {
    PCMSysExHeader header;
    PCMParameterType type = PCMParameterType::patchable;
    uint8_t offset = 0;
    std::string display;
    friend bool operator==(const PCMParameterDisplay&, const PCMParameterDisplay&) = default;
};

struct PCMEffectInformation {
    PCMSysExHeader header;
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string algorithmName;
    std::string programName;
    friend bool operator==(const PCMEffectInformation&, const PCMEffectInformation&) = default;
};

struct PCMProgramChange {
    PCMSysExHeader header;
    uint8_t bank = 0;
    uint8_t program = 0;
    friend bool operator==(const PCMProgramChange&, const PCMProgramChange&) = default;
};

struct PCMDataRequest {
    PCMSysExHeader header;
    uint8_t requestedMessageID = 0;
    std::vector<uint8_t> parameters; // five
    friend bool operator==(const PCMDataRequest&, const PCMDataRequest&) = default;
};

struct PCMSaveCurrentEditBuffer {
    PCMSysExHeader header;
    uint8_t bank = 0;
    uint8_t program = 0;
    std::string name;
    friend bool operator==(const PCMSaveCurrentEditBuffer&, const PCMSaveCurrentEditBuffer&) = default;
};

struct PCMCustomControlValue {
    PCMSysExHeader header;
    // Not limited to the range of existing controls, so check it before using it as an index.
    uint8_t controlID = 0;
    uint8_t value = 0;
    friend bool operator==(const PCMCustomControlValue&, const PCMCustomControlValue&) = default;
};

struct PCMCustomControlName {
    PCMSysExHeader header;
    uint8_t controlID = 0;
    std::string name;
    std::string highRangeLabel;
    std::string lowRangeLabel;
    std::string highLabel;
    std::string midLabel;
    std::string lowLabel;
    friend bool operator==(const PCMCustomControlName&, const PCMCustomControlName&) = default;
};

struct PCMSoftRowAssignment {
    PCMSysExHeader header;
    uint8_t slot = 0;
    uint8_t row = 0;
    // Row and column must each stay within 0 to 15 for the packed byte to be unambiguous: row 2,
    // column 5 gives 0x25, but row 2, column 16 gives 0x30, the same as row 3, column 0.
    uint8_t column = 0;
    // The byte an effect's Soft Row slot holds: row in the high four bits, column in the low four.
    uint8_t packed() const { return uint8_t(row * 16 + column); }
    friend bool operator==(const PCMSoftRowAssignment&, const PCMSoftRowAssignment&) = default;
};

struct PCMSoftRowDescriptor {
    uint8_t row = 0;
    uint8_t column = 0;
    std::string displayName;
    // The same formula as PCMSoftRowAssignment::packed(), so the two bytes can be compared
    // directly: row 1, column 3 gives 0x13 in both. Change them together.
    uint8_t packedAssignment() const { return uint8_t(row * 16 + column); }
    friend bool operator==(const PCMSoftRowDescriptor&, const PCMSoftRowDescriptor&) = default;
};

struct PCMSoftRowDisplayWarning {
    int descriptorIndex = 0;
    std::string message;
    friend bool operator==(const PCMSoftRowDisplayWarning&, const PCMSoftRowDisplayWarning&) = default;
};

struct PCMSoftRowDisplay {
    PCMSysExHeader header;
    uint8_t algorithmID = 0;
    std::vector<PCMSoftRowDescriptor> descriptors;
    // Part of the comparison too: two displays with the same descriptors but different warnings
    // are not equal.
    std::vector<PCMSoftRowDisplayWarning> warnings;
    friend bool operator==(const PCMSoftRowDisplay&, const PCMSoftRowDisplay&) = default;
};

// The device's refusal of a request (0x7C): nothing but the header.
struct PCMFailure {
    // The refused request is not among the fields, so a reader has to match the refusal to what it
    // sent.
    PCMSysExHeader header;
    friend bool operator==(const PCMFailure&, const PCMFailure&) = default;
};

// A well-framed message without a decoder, kept whole.
struct PCMUnknownMessage {
    PCMSysExHeader header;
    // Uninterpreted bytes, kept apart from the header that was already decoded.
    std::vector<uint8_t> payload;
    friend bool operator==(const PCMUnknownMessage&, const PCMUnknownMessage&) = default;
};

// An effect-bank dump carrying two or more banks in one frame.
using PCMEffectBankDumps = std::vector<PCMEffectBankDump>;

using PCM91Message = std::variant<PCMSystemConfiguration, PCMEffectBankDump, PCMEffectBankDumps, PCMSingleEffectDump,
                                  PCMParameterValueMessage, PCMPatchAssignment, PCMParameterSpecification,
                                  PCMParameterDisplay, PCMEffectInformation, PCMProgramChange, PCMDataRequest,
                                  PCMSaveCurrentEditBuffer, PCMCustomControlValue, PCMCustomControlName,
                                  PCMSoftRowAssignment, PCMSoftRowDisplay, PCMFailure, PCMUnknownMessage>;

} // namespace ostrel
