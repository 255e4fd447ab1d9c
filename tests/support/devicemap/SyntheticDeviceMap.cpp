/*
 * Builds an invented device map in memory and turns it into the files and digests that
 * DeviceMap::load expects. The constructor fills `document` with algorithms, presets, value texts
 * and counts; the add methods derive optional layers from it, and encode() joins them in a fixed
 * order, anchoring each layer to a hash of everything before it. writeBundle() adds a manifest and
 * the matching constants, and load() passes all of it to the loader. A test that edits algorithms,
 * presets, tables or checks must call recount() before encoding, as the stored counts go into the
 * map, the manifest and the approved dataset.
 */
#include "SyntheticDeviceMap.h"
#include "ScratchFolder.h"

#include "devicemap/DeviceMapCanonicalJSON.h"
#include "devicemap/DeviceMapIndexKeys.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"
#include "protocol/PCMEffectCodec.h"

#include <stdexcept>
#include <unordered_map>

#include <fmt/format.h>

namespace ostrel::testsupport {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// With 450 presets dealt out in turn, each algorithm gets 30 of them.
constexpr int algorithmCount = 15;
constexpr int extraType1Offsets = 77; // Type 1 offsets 9 to 85
constexpr int extraType2Offsets = 31; // Type 2 offsets 1 to 31

std::vector<std::string> numberedTexts(const std::string& prefix, int count, const std::string& suffix = "")
{
    std::vector<std::string> texts;
    texts.reserve(size_t(count));
    for (int v = 0; v < count; ++v)
        texts.push_back(fmt::format("{}{}{}", prefix, v, suffix));
    return texts;
}

// What a parameter looks like before it has an address. A null name tells the constructor to make
// one from the index.
struct ParameterSpec {
    const char* group;
    const char* name;
    uint16_t maximum;
    uint8_t flags;
    DeviceMapDisplayClass displayClass;
};

// Roles have fixed properties, and any index past them is a plain extra. The maxima here must
// agree with the number of texts the constructor gives each table: 100 goes with 101 texts, 31
// with 32, 50 with 51.
ParameterSpec specFor(int index)
{
    using enum DeviceMapDisplayClass;
    switch (index) {
    case SyntheticDeviceMap::wet: return {"Mix", "Wet", 100, 0, independent};
    case SyntheticDeviceMap::masterDelay: return {"Delay", "Mstr Dly", 100, 0, independent};
    case SyntheticDeviceMap::tap: return {"Delay", "Tap 1", 3, 0x01, independent};
    // recount() looks for exactly this group, name and maximum when it deals with the shared tempo
    // table, so a change here needs one there too.
    case SyntheticDeviceMap::tempoRate: return {"Tempo", "Rate", 360, 0, independent};
    case SyntheticDeviceMap::level: return {"Reverb", "Level", 100, 0, dependent};
    case SyntheticDeviceMap::size: return {"Reverb", "Size", 31, 0, independent};
    case SyntheticDeviceMap::link: return {"Reverb", "Link", 1, 0, independent};
    case SyntheticDeviceMap::spread: return {"Reverb", "Spread", 3, 0, dependent};
    case SyntheticDeviceMap::inactive: return {"System", "Spare", 0, 0, independent};
    case SyntheticDeviceMap::unnamed: return {"?", "?", 9, 0, independent};
    case SyntheticDeviceMap::lfoRate: return {"Mod", "LFO Rate", 3, 0x01, independent};
    default: return {"Extra", nullptr, 50, 0, independent};
    }
}

// Group, name and maximum are copied from the parameter because, with the algorithm, they form the
// key by which recount() finds its table. The caller must bring one text for each value from 0 to
// the maximum; a constant table is marked as such afterwards.
DeviceMapValueTextTable table(uint8_t algorithmID, const DeviceMapParameter& parameter, std::vector<std::string> texts,
                              DeviceMapEvidence evidence)
{
    DeviceMapValueTextTable t;
    t.algorithmID = algorithmID;
    t.group = parameter.group;
    t.name = parameter.name;
    t.maximum = parameter.maximum;
    t.texts = std::move(texts);
    t.evidence = evidence;
    t.allTextsIdentical = false;
    return t;
}

DeviceMapSource source(std::string path, std::string role)
{
    // The path is used twice, as text and as the seed of the digest, so only the role may be moved
    // from. No file of that name is read.
    return {path, SyntheticDeviceMap::fakeDigest(path), std::move(role)};
}

} // namespace

// Gives each parameter index its type and offset, with no pair used twice. The roles take Type 1
// offsets 0 to 8, Type 2 offset 0 and the pair {0, 0}; the extras fill what remains.
DeviceMapFactoryPresetParameterAddress SyntheticDeviceMap::address(int index)
{
    switch (index) {
    case wet: return {1, 0};
    case masterDelay: return {1, 1};
    case tap: return {1, 2};
    case tempoRate: return {1, 3};
    case level: return {1, 4};
    case size: return {2, 0};
    case link: return {1, 5};
    case spread: return {1, 6};
    case inactive: return {0, 0};
    case unnamed: return {1, 7};
    case lfoRate: return {1, 8};
    default: break;
    }
    // The first extra gets {1, 9} and the 77th, with extra = 76, gets {1, 85}. The next one moves
    // on to {2, 1}, and extra = 107 ends at {2, 31}.
    const int extra = index - roleCount;
    if (extra < extraType1Offsets)
        return {1, uint8_t(9 + extra)};
    return {2, uint8_t(1 + (extra - extraType1Offsets))};
}

std::string SyntheticDeviceMap::fakeDigest(const std::string& seed)
{
    // Hashing the seed gives a well-formed digest that is the same in every run and differs
    // between seeds.
    return sha256Hex(seed);
}

SyntheticDeviceMap::SyntheticDeviceMap(SyntheticDeviceMapShape shape) : shape_(shape)
{
    // Below the lower bound the role lookups into algorithm.parameters would run past its end;
    // above the upper one address() would hand out offsets beyond 85 and 31.
    if (shape.parametersPerAlgorithm < roleCount ||
        shape.parametersPerAlgorithm > roleCount + extraType1Offsets + extraType2Offsets)
        throw std::invalid_argument("SyntheticDeviceMap: unsupported number of parameters per algorithm");

    document.schemaVersion = 1;
    auto& provenance = document.provenance;
    provenance.generatedAt = "2024-05-01T12:00:00Z";
    provenance.builderVersion = "synthetic-builder 1";
    provenance.sources = {
        source("captures/settle-calibration-fine-0.40-0.80.json", "display-settle-calibration-authority"),
        source("captures/phase-f/phase-f-manifest.json", "phase-f-display-settle-provenance"),
        source("captures/phase-g/phase-g-manifest.json", "phase-g-display-settle-provenance"),
        source("captures/value-texts.json", "value-text-capture"),
    };
    provenance.minimumVerifiedDisplaySettleSeconds = 0.4;
    provenance.phaseFDisplaySettleSeconds = 0.8;
    provenance.phaseGDisplaySettleSeconds = 0.8;

    for (int a = 0; a < algorithmCount; ++a) {
        const auto id = uint8_t(a);
        DeviceMapAlgorithm algorithm;
        algorithm.id = id;
        algorithm.name = fmt::format("Algorithm {}", a);
        // Parameter k ends up at position k of the vector. The add methods depend on this when
        // they write parameters[level] or parameters[tap].
        for (int k = 0; k < shape.parametersPerAlgorithm; ++k) {
            const auto spec = specFor(k);
            const auto where = address(k);
            DeviceMapParameter parameter;
            parameter.type = where.type;
            parameter.offset = where.offset;
            parameter.flags = spec.flags;
            parameter.group = spec.group;
            // Extras share their group and maximum, so the index in the name is what keeps their
            // table keys apart.
            parameter.name = spec.name ? spec.name : fmt::format("P{}", k);
            parameter.maximum = spec.maximum;
            // Eight parameters to a group: k = 19 becomes member 3 of group 2.
            parameter.groupIndex = uint8_t(k / 8);
            parameter.memberIndex = uint8_t(k % 8);
            parameter.specificationHex = fmt::format("{:02x}{:02x}", where.type, where.offset);
            parameter.displayClass = spec.displayClass;
            algorithm.parameters.push_back(parameter);

            // The algorithm number in each text reveals a lookup in the wrong algorithm: value 37
            // of Wet reads "a4 37%" in algorithm 4 and "a5 37%" in algorithm 5.
            const auto prefix = fmt::format("a{} ", a);
            switch (k) {
            case wet:
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix, 101, "%"), DeviceMapEvidence::measured));
                break;
            case masterDelay:
                // The one role with this evidence, so that its separate count is not zero.
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix, 101, "%"), DeviceMapEvidence::dedupVerified));
                break;
            case tempoRate:
                // Only algorithm 0 gets this table, a single text for all values up to 360. The
                // Rate parameters of the other fourteen have no table of their own, and recount()
                // puts them under unverified.
                if (a == 0) {
                    auto shared = table(id, parameter, {"Tempo"}, DeviceMapEvidence::measured);
                    shared.constantForFactoryPresets = true;
                    shared.allTextsIdentical = true;
                    document.valueText.tables.push_back(shared);
                }
                break;
            case level:
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix + "L", 101), DeviceMapEvidence::measured));
                break;
            case size:
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix + "S", 32), DeviceMapEvidence::measured));
                break;
            case link:
                document.valueText.tables.push_back(
                    table(id, parameter, {prefix + "Off", prefix + "On"}, DeviceMapEvidence::measured));
                break;
            case unnamed:
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix + "U", 10), DeviceMapEvidence::measured));
                break;
            // These roles stay without a table. Level and Spread are both dependent, and since
            // only Level has one, both dependent counts are exercised.
            case tap:
            case spread:
            case inactive:
            case lfoRate: break;
            default:
                document.valueText.tables.push_back(
                    table(id, parameter, numberedTexts(prefix + "v", 51), DeviceMapEvidence::measured));
                break;
            }
        }
        for (int e = 0; e < shape.extraTablesPerAlgorithm; ++e) {
            // Tables of displays that no parameter of this synthetic algorithm names.
            DeviceMapParameter other = algorithm.parameters[wet];
            other.group = "Extra";
            other.name = fmt::format("Table {}", e);
            // The maximum and the text count below must stay one apart: e = 45 gives a maximum of
            // 15 and 16 texts.
            other.maximum = uint16_t(10 + e % 40);
            document.valueText.tables.push_back(
                table(id, other, numberedTexts(fmt::format("a{} x", a), 11 + e % 40), DeviceMapEvidence::measured));
        }
        for (int c = 0; c < shape.softRowEntriesPerAlgorithm; ++c)
            algorithm.softRowDictionary.entries.push_back({0, uint8_t(c), fmt::format("Position {}", c)});
        algorithm.softRowDictionary.validCount = shape.softRowEntriesPerAlgorithm;
        // The move empties the local algorithm, so everything that reads its parameters has to
        // come earlier.
        document.algorithms.push_back(std::move(algorithm));
    }

    // Nine banks of 50 programs. For example, i = 137 is bank 2, program 37, on algorithm 2, with
    // the name "Factory P2-37".
    for (int i = 0; i < 450; ++i) {
        DeviceMapPreset preset;
        preset.bank = uint8_t(i / 50);
        preset.program = uint8_t(i % 50);
        preset.name = fmt::format("Factory P{}-{:02}", preset.bank, preset.program);
        preset.algorithmID = uint8_t(i % algorithmCount);
        DeviceMapSoftRow parameterRow;
        parameterRow.slot = 0;
        parameterRow.state = DeviceMapSoftRowState::parameter;
        parameterRow.row = 0;
        parameterRow.column = 0;
        parameterRow.label = "Wet";
        DeviceMapSoftRow controlRow;
        controlRow.slot = 1;
        controlRow.state = DeviceMapSoftRowState::customControl;
        controlRow.customControlID = 0;
        controlRow.customControlName = "Control 1";
        DeviceMapSoftRow emptyRow;
        emptyRow.slot = 2;
        emptyRow.state = DeviceMapSoftRowState::empty;
        preset.softRows = {parameterRow, controlRow, emptyRow};
        // Adds one unresolved row for each bank, nine in the whole map.
        if (preset.program == 0) {
            DeviceMapSoftRow unresolvedRow;
            unresolvedRow.slot = 3;
            unresolvedRow.state = DeviceMapSoftRowState::unresolved;
            preset.softRows.push_back(unresolvedRow);
        }
        document.presets.push_back(std::move(preset));
    }

    // Algorithms 1 to 14 each get a matching record for Wet. With the single mismatch after the
    // loop that makes 15 checks, 14 matches and 1 mismatch.
    for (int a = 1; a < algorithmCount; ++a) {
        document.dedupVerification.push_back({fmt::format("wet-{}", a), "Mix", "Wet", 100, 0, uint8_t(a), true, 0});
    }
    document.dedupVerification.push_back({"level-1", "Reverb", "Level", 100, 0, 1, false, 3});

    // Has to be last, since it counts what the loops above have put in.
    recount();
}

// Makes an effect that can be traced back to its preset. Bank 2, program 37 puts 137 into the
// first Type 2 parameter, a number no other preset of the constructor has.
PCMEffect SyntheticDeviceMap::factoryEffect(const DeviceMapPreset& preset)
{
    auto effect = PCMEffect::emptyRegister();
    effect.algorithmID = preset.algorithmID;
    effect.flags = PCMEffect::validFlag;
    effect.name = fmt::format("P{}-{:02}", preset.bank, preset.program);
    effect.type2Parameters[0] = uint16_t(preset.bank * 50 + preset.program);
    // Type 1 offset 0 is the address of Wet, so the stored value agrees with the one
    // factoryPresetRecord() reports for the same preset.
    effect.type1Parameters[0].lowByte = preset.program;
    return effect;
}

std::string SyntheticDeviceMap::hexOf(const std::vector<uint8_t>& bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    // Two digits for each byte, with leading zeros: 0A FF becomes "0aff".
    for (auto byte : bytes)
        text += fmt::format("{:02x}", byte);
    return text;
}

// Encodes the factory effect of each preset that is in the document now, in the same order.
// Presets changed later need a new call, which replaces the layer.
void SyntheticDeviceMap::addFactoryEditBuffers()
{
    DeviceMapFactoryEditBuffers layer;
    layer.schemaVersion = 1;
    layer.inactiveSlotRule = "inactive slots as the device leaves them";
    for (const auto& preset : document.presets)
        layer.presets.push_back(
            {preset.bank, preset.program, preset.algorithmID, hexOf(PCMEffectCodec::encode(factoryEffect(preset)))});
    layer.counts.presets = int64_t(layer.presets.size());
    // Equal to the number of presets, so the layer claims that no buffer differed between passes.
    layer.counts.identicalAcrossPasses = layer.counts.presets;
    document.factoryEditBuffers = std::move(layer);
}

// Describes a preset whose only active parameter is Wet, influenced by a single patch from the
// Adjust control. The same facts appear in several places of the record and must be changed
// together.
DeviceMapFactoryPreset SyntheticDeviceMap::factoryPresetRecord(const DeviceMapPreset& preset)
{
    using Evidence = DeviceMapFactoryPresetEvidence;
    DeviceMapFactoryPreset data;
    data.bank = preset.bank;
    data.program = preset.program;
    data.name = preset.name;
    data.algorithmID = preset.algorithmID;

    const auto spec = specFor(wet);
    DeviceMapFactoryPresetActiveParameter active;
    active.address = address(wet);
    active.group = spec.group;
    active.name = spec.name;
    active.maximum = spec.maximum;
    active.rawStored = {0, preset.program, 0, preset.program, {}, Evidence::twoPassAgreement};
    // Must equal the text in the constructor's Wet table. For bank 2, program 37 on algorithm 2
    // both read "a2 37%".
    active.displayText = fmt::format("a{} {}%", preset.algorithmID, preset.program);
    active.displayEvidence = Evidence::twoPassAgreement;
    DeviceMapFactoryPresetPatchInfluence patch;
    patch.patchID = 0;
    patch.sourceRole = DeviceMapFactoryPresetPatchSourceRole::adjust;
    patch.isConnected = true;
    patch.validFlag = 1;
    patch.pointCount = 2;
    // The end point agrees with the Adjust raw maximum of 127 and with Wet's maximum of 100 set
    // elsewhere in this record.
    patch.points = {{0, 0, 0, 0}, {127, 100, 0, 100}};
    patch.evidence = Evidence::delayedAuditConfirmed;
    active.patchInfluences = {patch};
    data.activeParameters = {active};

    DeviceMapFactoryPresetSoftRow row;
    row.slot = 0;
    row.state = DeviceMapFactoryPresetSoftRowState::parameter;
    row.row = 0;
    row.column = 0;
    row.evidence = Evidence::singlePass;
    data.softRows = {row};

    auto& adjust = data.adjust;
    adjust.definition = {PCMCustomControl::adjustID, 64, "Adjust", "Wet", "Dry", "Mid", "100%", "0%"};
    adjust.rawMaximum = 127;
    adjust.upperLimit = 100;
    adjust.midPoint = 50;
    adjust.destinations = {{address(wet), spec.group, spec.name, spec.maximum, {0}, Evidence::twoPassAgreement}};
    // The patch is listed here as well as under the parameter, so both views describe one and the
    // same connection.
    adjust.patches = {patch};
    adjust.evidence = Evidence::twoPassAgreement;
    return data;
}

void SyntheticDeviceMap::addFactoryPresetData()
{
    DeviceMapFactoryPresetData layer;
    layer.schemaVersion = DeviceMapFactoryPresetData::currentSchemaVersion;
    layer.provenance = {"2024-04-01T08:00:00Z",
                        "synthetic-builder 1",
                        {{"captures/factory-presets.json", fakeDigest("factory-presets"), "factory-preset-capture"}}};
    for (const auto& preset : document.presets)
        layer.presets.push_back(factoryPresetRecord(preset));
    layer.counts.presets = int64_t(layer.presets.size());
    // Each record holds exactly one active parameter, so this equals the number of presets.
    layer.counts.activeParameters = layer.counts.presets;
    // Kept as JSON in a member of its own and not in `document`; encode() inserts it as the first
    // layer.
    factoryPresetData = Json(layer);
}

void SyntheticDeviceMap::addTempoValueText()
{
    DeviceMapTempoValueText layer;
    layer.schemaVersion = 1;
    // Both parameters have a maximum of 3, so each table holds four texts. Together these make the
    // eight measured values counted below.
    layer.tables = {{"tap-3", {"0 ms", "125 ms", "333 ms", "1.000 sec"}},
                    {"rate-3", {"0.10 Hz", "0.50 Hz", "1.00 Hz", "2.00 Hz"}}};
    for (const auto& algorithm : document.algorithms) {
        const auto& tapParameter = algorithm.parameters[tap];
        const auto& rateParameter = algorithm.parameters[lfoRate];
        // A tap also names the Master Delay address, while the rate entry further down has no such
        // partner. The table IDs must be those defined above.
        layer.parameters.push_back({algorithm.id, tapParameter.type, tapParameter.offset, tapParameter.group,
                                    tapParameter.name, tapParameter.maximum, DeviceMapTempoTableClass::delayTap,
                                    "tap-3", address(masterDelay)});
        layer.parameters.push_back({algorithm.id, rateParameter.type, rateParameter.offset, rateParameter.group,
                                    rateParameter.name, rateParameter.maximum, DeviceMapTempoTableClass::rate, "rate-3",
                                    std::nullopt});
    }
    layer.counts.parameters = int64_t(layer.parameters.size());
    layer.counts.tables = int64_t(layer.tables.size());
    layer.counts.measuredValues = 8;
    layer.counts.gridPoints = 8;
    document.tempoValueText = std::move(layer);
}

// Records which parameters change the display of another: Wet acts on Level, while Link and Size
// act on Spread.
void SyntheticDeviceMap::addDisplayDependencies()
{
    DeviceMapDisplayDependencies layer;
    layer.schemaVersion = 1;
    const auto influence = [](const DeviceMapParameter& p) {
        return DeviceMapDisplayInfluence{p.type, p.offset, p.group, p.name};
    };
    for (const auto& algorithm : document.algorithms) {
        const auto& p = algorithm.parameters;
        DeviceMapDisplayDependencyAlgorithm entry;
        entry.algorithmID = algorithm.id;
        entry.displays.push_back({p[level].type, p[level].offset, p[level].group, p[level].name, {influence(p[wet])}});
        entry.displays.push_back({p[spread].type,
                                  p[spread].offset,
                                  p[spread].group,
                                  p[spread].name,
                                  {influence(p[link]), influence(p[size])}});
        // Two displays and 1 + 2 = 3 edges for each algorithm, so fifteen algorithms come to 30
        // and 45.
        layer.counts.influencedDisplays += 2;
        layer.counts.edges += 3;
        layer.algorithms.push_back(std::move(entry));
    }
    layer.counts.candidates = layer.counts.influencedDisplays;
    document.displayDependencies = std::move(layer);
}

// Gives both dependent displays a formula that computes their text from other parameters. The
// inputs are the same ones that addDisplayDependencies() names, and the two layers have to agree
// on them.
void SyntheticDeviceMap::addDisplayFormulas()
{
    DeviceMapDisplayFormulas layer;
    layer.schemaVersion = 1;
    // The IDs are referred to by tableID below. Level has a text for each value from 0 to 100,
    // Spread 128 texts.
    layer.tables = {{"level-texts", numberedTexts("lvl ", 101)}, {"spread-texts", numberedTexts("sp ", 128)}};
    layer.sizeScales = {{"size", std::nullopt, 1, 1, 1}};
    for (const auto& algorithm : document.algorithms) {
        const auto& p = algorithm.parameters;
        DeviceMapDisplayFormula levelFormula;
        levelFormula.algorithmID = algorithm.id;
        levelFormula.type = p[level].type;
        levelFormula.offset = p[level].offset;
        levelFormula.group = p[level].group;
        levelFormula.name = p[level].name;
        levelFormula.maximum = p[level].maximum;
        levelFormula.rule = DeviceMapDisplayFormulaRule::masterLevel;
        levelFormula.tableID = "level-texts";
        levelFormula.master = address(wet);
        layer.parameters.push_back(levelFormula);

        DeviceMapDisplayFormula spreadFormula;
        spreadFormula.algorithmID = algorithm.id;
        spreadFormula.type = p[spread].type;
        spreadFormula.offset = p[spread].offset;
        spreadFormula.group = p[spread].group;
        spreadFormula.name = p[spread].name;
        spreadFormula.maximum = p[spread].maximum;
        spreadFormula.rule = DeviceMapDisplayFormulaRule::linkSizeSpread;
        spreadFormula.tableID = "spread-texts";
        spreadFormula.link = address(link);
        spreadFormula.size = address(size);
        // Must name an entry of sizeScales above.
        spreadFormula.sizeScaleID = "size";
        // Group and name of the Size role as specFor() gives them.
        spreadFormula.sizeSource = "Reverb/Size";
        layer.parameters.push_back(spreadFormula);
    }
    layer.counts.parameters = int64_t(layer.parameters.size());
    layer.counts.tables = int64_t(layer.tables.size());
    document.displayFormulas = std::move(layer);
}

void SyntheticDeviceMap::addIndependentDisplays()
{
    DeviceMapIndependentDisplays layer;
    layer.schemaVersion = 1;
    for (const auto& algorithm : document.algorithms) {
        // These four roles are independent and have a value table in every algorithm, which makes
        // 60 entries in all.
        for (int role : {wet, masterDelay, size, link}) {
            const auto& p = algorithm.parameters[size_t(role)];
            layer.parameters.push_back({algorithm.id, p.type, p.offset, p.group, p.name, p.maximum, 2});
            // Adds up the last field of the entry just made; the two numbers must change together.
            layer.counts.factoryMatches += 2;
        }
    }
    layer.counts.parameters = int64_t(layer.parameters.size());
    document.independentDisplays = std::move(layer);
}

// The order of these calls does not matter, since each reads only algorithms and presets and none
// reads another layer. The order that the digests depend on is fixed in encode().
void SyntheticDeviceMap::addAllLayers()
{
    addFactoryPresetData();
    addFactoryEditBuffers();
    addTempoValueText();
    addDisplayDependencies();
    addDisplayFormulas();
    addIndependentDisplays();
}

// Derives all counts anew from the document. The manifest and the approved dataset take their
// numbers from here, so edits stay invisible to them until this has run.
void SyntheticDeviceMap::recount()
{
    auto& counts = document.counts;
    // Cleared first because everything below only adds; a second call would otherwise double the
    // numbers.
    counts = DeviceMapCounts{};
    counts.algorithms = int64_t(document.algorithms.size());
    counts.presets = int64_t(document.presets.size());
    counts.valueTextCombinations = int64_t(document.valueText.tables.size());
    for (const auto& table : document.valueText.tables)
        counts.capturedValueTexts += int64_t(table.texts.size());

    // Points into the document's own vector, which must not grow while the index is in use. If two
    // tables share a key, emplace keeps the first.
    std::unordered_map<ValueTableKey, const DeviceMapValueTextTable*> tables;
    bool sharedTempoRate = false;
    for (const auto& table : document.valueText.tables) {
        tables.emplace(ValueTableKey{table.algorithmID, table.group, table.name, table.maximum}, &table);
        if (table.group == "Tempo" && table.name == "Rate" && table.maximum == 360 &&
            table.isConstantForFactoryPresets())
            sharedTempoRate = true;
    }
    for (const auto& algorithm : document.algorithms) {
        counts.softRowDictionaryEntries += int64_t(algorithm.softRowDictionary.entries.size());
        for (const auto& parameter : algorithm.parameters) {
            ++counts.parameters;
            const auto found =
                tables.find(ValueTableKey{algorithm.id, parameter.group, parameter.name, parameter.maximum});
            // The order of the tests decides, and a parameter is counted in at most one category.
            // A maximum of 0 wins over everything, tempo capability over dependence, and a table
            // of its own over the shared tempo one: Rate of algorithm 0 counts as measured, the
            // others as unverified.
            if (parameter.maximum == 0)
                ++counts.inactiveMaximumZero;
            else if (parameter.isTempoCapable())
                ++counts.tempoCapable;
            else if (parameter.displayClass == DeviceMapDisplayClass::dependent)
                ++(found != tables.end() ? counts.dependentWithTable : counts.dependentWithoutTable);
            else if (found != tables.end()) {
                switch (found->second->evidence) {
                case DeviceMapEvidence::measured: ++counts.offlineMeasured; break;
                case DeviceMapEvidence::dedupVerified: ++counts.offlineDedupVerified; break;
                default: ++counts.unverified; break;
                }
            } else if (sharedTempoRate && parameter.group == "Tempo" && parameter.name == "Rate" &&
                       parameter.maximum == 360)
                ++counts.unverified;
            // Anything else has no category; the loader will refuse the map, as a test may want.
        }
    }
    for (const auto& preset : document.presets)
        for (const auto& row : preset.softRows)
            if (row.state == DeviceMapSoftRowState::unresolved)
                ++counts.unresolvedSoftRows;
    counts.dedupChecks = int64_t(document.dedupVerification.size());
    for (const auto& record : document.dedupVerification)
        ++(record.matches ? counts.dedupMatches : counts.dedupMismatches);
}

// Reads the stored counts and does not count again. The four values are matched by position, so
// their order matters.
DeviceMapApprovedDataset SyntheticDeviceMap::approvedDataset() const
{
    const auto& counts = document.counts;
    return {counts.parameters, counts.valueTextCombinations, counts.capturedValueTexts, counts.dedupChecks};
}

// Writes the map as canonical JSON and collects, for each layer, the digest of the document as it
// stood before that layer was added.
SyntheticDeviceMap::Encoded SyntheticDeviceMap::encode() const
{
    Json root = document;
    // The layers must not be part of the first digest, so those that came with the document are
    // taken out here and put back one at a time.
    for (const char* key :
         {"tempoValueText", "factoryEditBuffers", "displayDependencies", "displayFormulas", "independentDisplays"})
        root.erase(key);
    // Added before any digest is taken, so all of them cover these keys. A key that already exists
    // is overwritten.
    for (const auto& [key, value] : extraTopLevelKeys.items())
        root[key] = value;

    Encoded encoded;
    // An absent layer leaves the document, and so the next layer's anchor, as it was.
    std::optional<std::string> currentDigest;
    // Handles one step of the chain: hash the root so far, report the hash, then insert the layer
    // with that hash inside it.
    const auto layer = [&](const char* key, std::optional<Json> value, std::optional<std::string>& digest) {
        if (!currentDigest)
            currentDigest = sha256Hex(canonicalJSONData(root, "Synthetic device map"));
        // Reported even when the layer is absent. Two absent layers in a row therefore leave the
        // same digest for themselves and the layer that follows.
        digest = currentDigest;
        if (!value)
            return;
        // Only an object can carry the anchor; any other value is inserted as it is.
        if (value->is_object())
            (*value)["ancestorDeviceMapSHA256"] = *digest;
        root[key] = std::move(*value);
        // The root has changed, so the stored digest no longer fits and the next step must compute
        // a new one.
        currentDigest.reset();
    };
    const auto optionalJson = [](const auto& record) -> std::optional<Json> {
        if (!record)
            return std::nullopt;
        return Json(*record);
    };
    auto& digests = encoded.digests;
    // The order of these calls is part of the result: each digest covers the layers above it, so
    // exchanging two would change their digests and anchors.
    layer("factoryPresetData", factoryPresetData, digests.factoryPresetData);
    layer("tempoValueText", optionalJson(document.tempoValueText), digests.tempoValueText);
    layer("factoryEditBuffers", optionalJson(document.factoryEditBuffers), digests.factoryEditBuffers);
    layer("displayDependencies", optionalJson(document.displayDependencies), digests.displayDependencies);
    layer("displayFormulas", optionalJson(document.displayFormulas), digests.displayFormulas);
    layer("independentDisplays", optionalJson(document.independentDisplays), digests.independentDisplays);
    encoded.bytes = canonicalJSONData(root, "Synthetic device map");
    return encoded;
}

// Encodes and decodes again without touching the disk, so the returned document carries the
// anchors that exist only in the encoded form.
SyntheticDeviceMap::Anchored SyntheticDeviceMap::anchored() const
{
    auto encoded = encode();
    const std::vector<uint8_t> bytes(encoded.bytes.begin(), encoded.bytes.end());
    return {DeviceMapDocument::decode(bytes), std::move(encoded.digests)};
}

DeviceMapManifest SyntheticDeviceMap::manifestFor(const std::string& mapBytes) const
{
    DeviceMapManifest manifest;
    manifest.schemaVersion = 1;
    manifest.builderVersion = document.provenance.builderVersion;
    manifest.generatedAt = document.provenance.generatedAt;
    for (const auto& input : document.provenance.sources)
        manifest.inputs.push_back({input.path, input.sha256, input.role});
    // The hash must be taken over exactly the bytes that go into the map file; even different
    // spacing would break the match.
    manifest.outputs.push_back({"device-map.json", sha256Hex(mapBytes), "device-map"});
    manifest.counts = document.counts;
    manifest.minimumVerifiedDisplaySettleSeconds = document.provenance.minimumVerifiedDisplaySettleSeconds;
    manifest.phaseFDisplaySettleSeconds = document.provenance.phaseFDisplaySettleSeconds;
    manifest.phaseGDisplaySettleSeconds = document.provenance.phaseGDisplaySettleSeconds;
    return manifest;
}

SyntheticDeviceMap::Bundle
SyntheticDeviceMap::writeBundle(const fs::path& folder,
                                const std::function<void(DeviceMapManifest&)>& editManifest) const
{
    // Encoded once, so that the manifest's hash, the file and the returned bytes come from the
    // same text.
    auto encoded = encode();
    Bundle bundle;
    bundle.folder = folder;
    bundle.mapPath = folder / "device-map.json";
    bundle.manifestPath = folder / "device-map-manifest.json";
    bundle.manifest = manifestFor(encoded.bytes);
    // Runs before the manifest is written, so an edit reaches both the file and the returned
    // bundle. The constants do not follow it, which lets a test make the two disagree.
    if (editManifest)
        editManifest(bundle.manifest);
    writeTextFile(bundle.mapPath, encoded.bytes);
    writeTextFile(bundle.manifestPath, Json(bundle.manifest).dump(2));
    // Moved only now, since the manifest and the file both needed the text.
    bundle.mapBytes = std::move(encoded.bytes);
    bundle.constants.approvedDataset = approvedDataset();
    bundle.constants.layerDigests = std::move(encoded.digests);
    return bundle;
}

// Goes the full way through the disk: writes an unedited bundle into the folder, then loads it
// with the constants that belong to it.
std::shared_ptr<const DeviceMap> SyntheticDeviceMap::load(const fs::path& folder) const
{
    const auto bundle = writeBundle(folder);
    return DeviceMap::load(bundle.mapPath, bundle.manifestPath, bundle.constants);
}

std::shared_ptr<const DeviceMap> sharedCompleteMap()
{
    // Declared before the map, so it is created first and removed after the map's own reference
    // has gone. Both are built on the first call and shared by later ones, which saves each test
    // the cost of encoding and loading.
    static ScratchFolder folder;
    static const auto map = [] {
        SyntheticDeviceMap synthetic;
        synthetic.addAllLayers();
        return synthetic.load(folder.path() / "bundle");
    }();
    return map;
}

void writeTextFile(const fs::path& path, const std::string& text)
{
    // Turns the returned error into an exception, so a test stops at the failed write and not
    // later at a missing file.
    if (auto error = writeFileAtomically(path, text))
        throw std::runtime_error(fmt::format("cannot write {}: {}", path.string(), error.message()));
}

} // namespace ostrel::testsupport
