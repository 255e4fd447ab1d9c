/*
 * Each fields overload hands a visitor the keys of one record with references to its members, so
 * one list serves both directions: a reader assigns through the reference, a writer reads from it.
 * A nested record is a single key here, and its own overload supplies the keys inside it. Records
 * are taken by non-const reference, so a const record does not bind directly and no implicit
 * conversion can select another overload. A member without a line here is neither read nor
 * written, though a defaulted comparison such as DeviceMapManifest's still includes it.
 */
#pragma once

// The keys of each device-map record, once, in declaration order, for every reader and writer of
// the records: fields(visit, record) calls visit("key", record.member) for each. std::optional
// members are optional keys, all others required. Kept out of the records' own headers so that
// code which only uses the map does not rebuild when a reader changes.

#include "devicemap/DeviceMapAlgorithm.h"
#include "devicemap/DeviceMapDisplayDependencies.h"
#include "devicemap/DeviceMapDisplayFormulas.h"
#include "devicemap/DeviceMapDocument.h"
#include "devicemap/DeviceMapFactoryEditBuffers.h"
#include "devicemap/DeviceMapFactoryPresetData.h"
#include "devicemap/DeviceMapFactoryPresetParameterAddress.h"
#include "devicemap/DeviceMapManifest.h"
#include "devicemap/DeviceMapPreset.h"
#include "devicemap/DeviceMapTempoValueText.h"
#include "devicemap/DeviceMapValueText.h"

namespace ostrel {

// DeviceMapAlgorithm.h
template <class V> void fields(V& v, DeviceMapParameter& r)
{
    // The type and offset lie directly in this object. DeviceMapFactoryPresetActiveParameter
    // instead keeps them one level down, under "address", so the two JSON shapes are not
    // interchangeable.
    v("type", r.type);
    v("offset", r.offset);
    v("flags", r.flags);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("groupIndex", r.groupIndex);
    v("memberIndex", r.memberIndex);
    v("specificationHex", r.specificationHex);
    v("displayClass", r.displayClass);
    v("valueTextCombinationID", r.valueTextCombinationID);
}

template <class V> void fields(V& v, DeviceMapSoftRowDictionaryEntry& r)
{
    // The texts in quotes are the file format. Renaming a member is free as long as its text
    // stays, while changing the text makes existing files lack a required key.
    v("row", r.row);
    v("column", r.column);
    v("name", r.name);
}

template <class V> void fields(V& v, DeviceMapSoftRowDictionary& r)
{
    // This is a key of its own beside entries. Nothing here derives it from the list, so code that
    // changes the entries has to keep it in step.
    v("validCount", r.validCount);
    v("entries", r.entries);
}

template <class V> void fields(V& v, DeviceMapAlgorithm& r)
{
    v("id", r.id);
    v("name", r.name);
    v("parameters", r.parameters);
    v("softRowDictionary", r.softRowDictionary);
}

// DeviceMapDisplayDependencies.h
template <class V> void fields(V& v, DeviceMapDisplayDependencyCounts& r)
{
    // These are stored figures, passed through as they stand. The visit does not recount anything.
    v("candidates", r.candidates);
    v("influencedDisplays", r.influencedDisplays);
    v("edges", r.edges);
}

template <class V> void fields(V& v, DeviceMapDisplayInfluence& r)
{
    // The same four keys open DeviceMapDisplayDependency. Neither record carries an algorithmID,
    // so they have to be read within the algorithm that holds them.
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
}

template <class V> void fields(V& v, DeviceMapDisplayDependency& r)
{
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    // The one key that sets this record apart from DeviceMapDisplayInfluence.
    v("influencedBy", r.influencedBy);
}

template <class V> void fields(V& v, DeviceMapDisplayDependencyAlgorithm& r)
{
    // The ID is given once for the whole group of displays. DeviceMapIndependentDisplay and
    // DeviceMapDisplayFormula have no such grouping and repeat algorithmID in each record.
    v("algorithmID", r.algorithmID);
    v("displays", r.displays);
}

template <class V> void fields(V& v, DeviceMapDisplayDependencies& r)
{
    v("schemaVersion", r.schemaVersion);
    // Kept as a key in each of the separately versioned records, next to their own schemaVersion,
    // so each one names its ancestor map for itself.
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("algorithms", r.algorithms);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplayCounts& r)
{
    v("parameters", r.parameters);
    v("factoryMatches", r.factoryMatches);
    v("factoryMismatches", r.factoryMismatches);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplay& r)
{
    // The first six keys match those that open DeviceMapDisplayFormula, but the overloads are
    // separate, so a change to one leaves the other's format alone.
    v("algorithmID", r.algorithmID);
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    // DeviceMapIndependentDisplayCounts uses this key too. They are members of different records,
    // so one is not filled from the other.
    v("factoryMatches", r.factoryMatches);
}

template <class V> void fields(V& v, DeviceMapIndependentDisplays& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("parameters", r.parameters);
}

// DeviceMapDisplayFormulas.h
template <class V> void fields(V& v, DeviceMapDisplayFormulaCounts& r)
{
    // The keys "parameters" and "tables" also occur in DeviceMapDisplayFormulas itself. The names
    // do not clash because the counts form an object of their own.
    v("parameters", r.parameters);
    v("tables", r.tables);
    v("gridPoints", r.gridPoints);
    v("gridMismatches", r.gridMismatches);
    v("gridStalePoints", r.gridStalePoints);
    v("factoryMatches", r.factoryMatches);
    v("factoryMismatches", r.factoryMismatches);
}

template <class V> void fields(V& v, DeviceMapSizeScale& r)
{
    // The key here is "id", while DeviceMapDisplayFormula spells its key "sizeScaleID". Both
    // spellings belong to the format.
    v("id", r.id);
    v("n", r.n);
    v("nOffset", r.nOffset);
    v("divisor", r.divisor);
    v("classMultiplier", r.classMultiplier);
}

template <class V> void fields(V& v, DeviceMapDisplayFormula& r)
{
    v("algorithmID", r.algorithmID);
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("rule", r.rule);
    // Two separate keys, singular "tableID" and plural "classTableIDs". Which of them may be left
    // out depends on which members are std::optional in the record's header.
    v("tableID", r.tableID);
    v("classTableIDs", r.classTableIDs);
    v("centre", r.centre);
    v("master", r.master);
    v("link", r.link);
    v("size", r.size);
    v("sizeScaleID", r.sizeScaleID);
    v("sizeSource", r.sizeSource);
}

template <class V> void fields(V& v, DeviceMapDisplayFormulas& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    // The counts are read as stored beside the lists below. They are not worked out from them.
    v("counts", r.counts);
    v("tables", r.tables);
    v("sizeScales", r.sizeScales);
    v("parameters", r.parameters);
}

// DeviceMapDocument.h
template <class V> void fields(V& v, DeviceMapSource& r)
{
    // DeviceMap::calibratedSettleFailure depends on all three: it selects a source by its exact
    // role, then tests the end or file name of the path and the length of the hash.
    v("path", r.path);
    v("sha256", r.sha256);
    v("role", r.role);
}

template <class V> void fields(V& v, DeviceMapProvenance& r)
{
    v("sources", r.sources);
    v("generatedAt", r.generatedAt);
    v("builderVersion", r.builderVersion);
    // The same three keys appear in DeviceMapManifest, and calibratedSettleFailure compares the
    // pairs. With 0.25 for Phase F here and 0.30 in the manifest, offline value texts are refused.
    v("minimumVerifiedDisplaySettleSeconds", r.minimumVerifiedDisplaySettleSeconds);
    v("phaseFDisplaySettleSeconds", r.phaseFDisplaySettleSeconds);
    v("phaseGDisplaySettleSeconds", r.phaseGDisplaySettleSeconds);
}

template <class V> void fields(V& v, DeviceMapCounts& r)
{
    // The manifest's counts have this type. A required key added here therefore becomes required
    // in device-map-manifest.json as well, and manifests without it no longer decode.
    v("algorithms", r.algorithms);
    v("parameters", r.parameters);
    v("softRowDictionaryEntries", r.softRowDictionaryEntries);
    v("presets", r.presets);
    v("valueTextCombinations", r.valueTextCombinations);
    v("capturedValueTexts", r.capturedValueTexts);
    v("offlineMeasured", r.offlineMeasured);
    v("offlineDedupVerified", r.offlineDedupVerified);
    v("unverified", r.unverified);
    v("dependentWithTable", r.dependentWithTable);
    v("dependentWithoutTable", r.dependentWithoutTable);
    v("tempoCapable", r.tempoCapable);
    v("inactiveMaximumZero", r.inactiveMaximumZero);
    v("unresolvedSoftRows", r.unresolvedSoftRows);
    // The number of checks, the matches and the mismatches are three stored keys. No sum is
    // enforced during the visit.
    v("dedupChecks", r.dedupChecks);
    v("dedupMatches", r.dedupMatches);
    v("dedupMismatches", r.dedupMismatches);
}

template <class V> void fields(V& v, DeviceMapDocument& r)
{
    // This is the version of the document as a whole. The records named by the last five keys have
    // a schemaVersion of their own, so the numbers can move independently.
    v("schemaVersion", r.schemaVersion);
    v("provenance", r.provenance);
    v("counts", r.counts);
    v("algorithms", r.algorithms);
    v("presets", r.presets);
    v("valueText", r.valueText);
    v("dedupVerification", r.dedupVerification);
    v("tempoValueText", r.tempoValueText);
    v("factoryEditBuffers", r.factoryEditBuffers);
    v("displayDependencies", r.displayDependencies);
    v("displayFormulas", r.displayFormulas);
    v("independentDisplays", r.independentDisplays);
}

// DeviceMapFactoryEditBuffers.h
template <class V> void fields(V& v, DeviceMapFactoryEditBufferCounts& r)
{
    // Key texts this long are easy to mistype, and the compiler checks only the member, not the
    // text in quotes.
    v("presets", r.presets);
    v("identicalAcrossPasses", r.identicalAcrossPasses);
    v("differingOnlyInInactiveSlots", r.differingOnlyInInactiveSlots);
    v("auditCompared", r.auditCompared);
    v("auditDifferingOnlyInInactiveSlots", r.auditDifferingOnlyInInactiveSlots);
    v("activeValuesMatchingFactoryPresetData", r.activeValuesMatchingFactoryPresetData);
    v("softRowAssignmentsMatchingFactoryPresetData", r.softRowAssignmentsMatchingFactoryPresetData);
}

template <class V> void fields(V& v, DeviceMapFactoryEditBuffer& r)
{
    // The bank and program keys are the same pair that DeviceMapPreset and DeviceMapFactoryPreset
    // carry, which lets a buffer be matched to a preset without relying on list order.
    v("bank", r.bank);
    v("program", r.program);
    v("algorithmID", r.algorithmID);
    v("effectHex", r.effectHex);
}

template <class V> void fields(V& v, DeviceMapFactoryEditBuffers& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("inactiveSlotRule", r.inactiveSlotRule);
    v("counts", r.counts);
    v("presets", r.presets);
}

// DeviceMapFactoryPresetData.h
template <class V> void fields(V& v, DeviceMapFactoryPresetDataSource& r)
{
    // Has the same keys as DeviceMapSource and DeviceMapManifestItem, but is a distinct type. A
    // key meant for all three has to be added in three overloads.
    v("path", r.path);
    v("sha256", r.sha256);
    v("role", r.role);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetDataProvenance& r)
{
    // Unlike DeviceMapProvenance, this one has no settle delays, so the two overloads cannot be
    // merged.
    v("generatedAt", r.generatedAt);
    v("builderVersion", r.builderVersion);
    v("sources", r.sources);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetDataCounts& r)
{
    // Several of these names, such as "presets" and "softRows", are also keys of the records in
    // this group. Here they belong to the counts object alone.
    v("presets", r.presets);
    v("activeParameters", r.activeParameters);
    v("parametersWithDisplayText", r.parametersWithDisplayText);
    v("offlineDisplayUnavailable", r.offlineDisplayUnavailable);
    v("patchDestinationParameters", r.patchDestinationParameters);
    v("patchInfluences", r.patchInfluences);
    v("derivedParameters", r.derivedParameters);
    v("softRows", r.softRows);
    v("adjustDestinations", r.adjustDestinations);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetStoredValue& r)
{
    // The flag, both bytes and the raw value are separate keys. A writer that changes one has to
    // update the others itself, since fields does not derive them.
    v("tempoFlag", r.tempoFlag);
    v("lowByte", r.lowByte);
    v("highByte", r.highByte);
    v("rawValue", r.rawValue);
    v("anomalies", r.anomalies);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetPatchPoint& r)
{
    // A point has the two bytes and the raw value of a stored value but no tempoFlag. That key
    // sits on the patch influence that lists the points.
    v("position", r.position);
    v("lowByte", r.lowByte);
    v("highByte", r.highByte);
    v("rawValue", r.rawValue);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetPatchInfluence& r)
{
    v("patchID", r.patchID);
    v("sourceIndex", r.sourceIndex);
    v("sourceRole", r.sourceRole);
    v("destinationListID", r.destinationListID);
    v("destinationListIndex", r.destinationListIndex);
    v("validFlag", r.validFlag);
    v("isConnected", r.isConnected);
    v("tempoFlag", r.tempoFlag);
    v("tempoMode", r.tempoMode);
    // Stored beside points, not computed from its size. With three points and a pointCount of 2,
    // both would pass through unchanged.
    v("pointCount", r.pointCount);
    v("points", r.points);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetActiveParameter& r)
{
    // One key holding the nested type and offset, for example {"address": {"type": 1, "offset":
    // 4}, ...}.
    v("address", r.address);
    v("flags", r.flags);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("groupIndex", r.groupIndex);
    v("memberIndex", r.memberIndex);
    v("rawStored", r.rawStored);
    // The text and its hex form are independent keys, so editing one does not refresh the other.
    v("displayText", r.displayText);
    v("displayTextHex", r.displayTextHex);
    v("displayEvidence", r.displayEvidence);
    v("offlineDisplayUnavailable", r.offlineDisplayUnavailable);
    v("offlineDisplayUnavailableReason", r.offlineDisplayUnavailableReason);
    v("patchInfluences", r.patchInfluences);
    v("derivedFrom", r.derivedFrom);
    v("derivedEvidence", r.derivedEvidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetSoftRow& r)
{
    // The first six keys are those of DeviceMapSoftRow. This record then adds the assignments and
    // responses and has no "label", so it cannot stand in for the other.
    v("slot", r.slot);
    v("state", r.state);
    v("row", r.row);
    v("column", r.column);
    v("customControlID", r.customControlID);
    v("customControlName", r.customControlName);
    v("storedAssignment", r.storedAssignment);
    v("reportedAssignment", r.reportedAssignment);
    v("assignmentResponseHex", r.assignmentResponseHex);
    v("customControlResponseHex", r.customControlResponseHex);
    v("customControlNameHex", r.customControlNameHex);
    v("customControlNameControlByteOffsets", r.customControlNameControlByteOffsets);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetAdjustDestination& r)
{
    // Nested as in the active parameter, so both use the key list of
    // DeviceMapFactoryPresetParameterAddress.
    v("address", r.address);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("patchIDs", r.patchIDs);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetAdjust& r)
{
    v("definition", r.definition);
    // The raw bounds and the limits below are four distinct keys. The visit neither orders nor
    // clamps them.
    v("rawMinimum", r.rawMinimum);
    v("rawMaximum", r.rawMaximum);
    v("lowerLimit", r.lowerLimit);
    v("upperLimit", r.upperLimit);
    v("midPoint", r.midPoint);
    v("destinations", r.destinations);
    v("patches", r.patches);
    v("evidence", r.evidence);
}

template <class V> void fields(V& v, DeviceMapFactoryPreset& r)
{
    // Shares bank, program, name, algorithmID and softRows with DeviceMapPreset, and adds
    // activeParameters and adjust.
    v("bank", r.bank);
    v("program", r.program);
    v("name", r.name);
    v("algorithmID", r.algorithmID);
    v("activeParameters", r.activeParameters);
    v("softRows", r.softRows);
    v("adjust", r.adjust);
}

template <class V> void fields(V& v, DeviceMapFactoryPresetData& r)
{
    // A root record of its own: DeviceMapDocument has no key for it, so reading the document does
    // not fill it.
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("provenance", r.provenance);
    v("counts", r.counts);
    v("presets", r.presets);
}

// DeviceMapFactoryPresetParameterAddress.h
template <class V> void fields(V& v, DeviceMapFactoryPresetParameterAddress& r)
{
    // Changing either key changes each object that nests an address.
    v("type", r.type);
    v("offset", r.offset);
}

// DeviceMapManifest.h
template <class V> void fields(V& v, DeviceMapManifestItem& r)
{
    v("path", r.path);
    v("sha256", r.sha256);
    // The optional key of the three: {"path": "a", "sha256": "b"} is a complete item.
    v("role", r.role);
}

template <class V> void fields(V& v, DeviceMapManifest& r)
{
    // Required, even though the member starts at 0. That default only serves a manifest built in
    // code and does not replace a missing key.
    v("schemaVersion", r.schemaVersion);
    v("builderVersion", r.builderVersion);
    v("generatedAt", r.generatedAt);
    v("inputs", r.inputs);
    v("outputs", r.outputs);
    v("counts", r.counts);
    v("minimumVerifiedDisplaySettleSeconds", r.minimumVerifiedDisplaySettleSeconds);
    v("phaseFDisplaySettleSeconds", r.phaseFDisplaySettleSeconds);
    v("phaseGDisplaySettleSeconds", r.phaseGDisplaySettleSeconds);
}

// DeviceMapPreset.h
template <class V> void fields(V& v, DeviceMapSoftRow& r)
{
    // The smallest complete row needs two keys, for example {"slot": 3, "state": "empty"}, because
    // the last five are optional.
    v("slot", r.slot);
    v("state", r.state);
    v("row", r.row);
    v("column", r.column);
    v("customControlID", r.customControlID);
    v("customControlName", r.customControlName);
    v("label", r.label);
}

template <class V> void fields(V& v, DeviceMapPreset& r)
{
    v("bank", r.bank);
    v("program", r.program);
    v("name", r.name);
    v("algorithmID", r.algorithmID);
    // The key is required, but its array may be empty, in which case visibleSoftRows returns
    // nothing.
    v("softRows", r.softRows);
}

// DeviceMapTempoValueText.h
template <class V> void fields(V& v, DeviceMapTempoValueTextCounts& r)
{
    v("parameters", r.parameters);
    v("tables", r.tables);
    v("measuredValues", r.measuredValues);
    v("gridPoints", r.gridPoints);
    v("gridMismatches", r.gridMismatches);
    // Direct and scaled matches are kept under separate keys, so a reader that wants one total has
    // to add them.
    v("factoryDirectMatches", r.factoryDirectMatches);
    v("factoryScaledMatches", r.factoryScaledMatches);
    v("factoryMismatches", r.factoryMismatches);
}

template <class V> void fields(V& v, DeviceMapTempoParameter& r)
{
    v("algorithmID", r.algorithmID);
    v("type", r.type);
    v("offset", r.offset);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("tableClass", r.tableClass);
    // Spelled "tableID" here and "id" in DeviceMapTempoTable. The two texts differ on purpose of
    // format and must not be unified in one place only.
    v("tableID", r.tableID);
    v("masterDelay", r.masterDelay);
}

template <class V> void fields(V& v, DeviceMapTempoTable& r)
{
    v("id", r.id);
    v("rawTexts", r.rawTexts);
}

template <class V> void fields(V& v, DeviceMapTempoValueText& r)
{
    v("schemaVersion", r.schemaVersion);
    v("ancestorDeviceMapSHA256", r.ancestorDeviceMapSHA256);
    v("counts", r.counts);
    v("parameters", r.parameters);
    v("tables", r.tables);
}

// DeviceMapValueText.h
template <class V> void fields(V& v, DeviceMapValueTextTable& r)
{
    // A table carries no type or offset, unlike DeviceMapParameter, so those cannot be recovered
    // from this record.
    v("algorithmID", r.algorithmID);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("texts", r.texts);
    v("evidence", r.evidence);
    v("allTextsIdentical", r.allTextsIdentical);
    v("constantForFactoryPresets", r.constantForFactoryPresets);
    v("note", r.note);
}

template <class V> void fields(V& v, DeviceMapValueText& r)
{
    // Wraps the tables in an object, giving {"tables": ...} and not the bare collection, so other
    // keys can be added beside it.
    v("tables", r.tables);
}

template <class V> void fields(V& v, DeviceMapDedupVerification& r)
{
    // Two algorithms take part, hence primaryAlgorithmID and comparisonAlgorithmID in place of the
    // plain "algorithmID" used elsewhere.
    v("combinationID", r.combinationID);
    v("group", r.group);
    v("name", r.name);
    v("maximum", r.maximum);
    v("primaryAlgorithmID", r.primaryAlgorithmID);
    v("comparisonAlgorithmID", r.comparisonAlgorithmID);
    // Stored next to differenceCount and not derived from it.
    v("matches", r.matches);
    v("differenceCount", r.differenceCount);
}

} // namespace ostrel
