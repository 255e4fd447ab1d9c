#pragma once

#include "devicemap/DeviceMapAlgorithm.h"
#include "editor/catalog/EditorParameterMetadata.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The loaded algorithm's parameters arranged as the device's front-panel edit matrix: one row per
// device row, one cell per named position, each cell holding the parameters that position covers.
// A layout is complete (every patchable parameter of lists 0 and 1 placed exactly once) or absent.
struct PCMMatrixLayout {
    struct Cell {
        int row = 0;
        int column = 0;
        std::string label;
        std::vector<EditorParameterMetadata> parameters;

        // "row.column", e.g. "3.2".
        std::string id() const;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    struct Row {
        int index = 0;     // the device row number, 0-13
        std::string label; // the row word, e.g. "Mod"
        std::vector<Cell> cells;

        int id() const { return index; }
        friend bool operator==(const Row&, const Row&) = default;
    };

    std::vector<Row> rows;

    // The preferred order of the parameters of each modulation cell, by cell label.
    static const std::map<std::string, std::vector<std::string>>& modulationCellOrder();

    static std::optional<PCMMatrixLayout> build(const std::vector<DeviceMapSoftRowDictionaryEntry>& rowRecords,
                                                const std::vector<EditorParameterMetadata>& parameterRecords);

    friend bool operator==(const PCMMatrixLayout&, const PCMMatrixLayout&) = default;
};

} // namespace ostrel
