#pragma once

#include <string>
#include <variant>

namespace ostrel {

// The device's Soft Row catalogue as the Soft Row views show it.
struct SoftRowCatalogState {
    enum class Kind { unavailable, idle, reading, available };

    Kind kind = Kind::idle;
    std::string reason; // only for unavailable

    static SoftRowCatalogState unavailable(std::string reason) { return {Kind::unavailable, std::move(reason)}; }
    static SoftRowCatalogState idle() { return {Kind::idle, {}}; }
    static SoftRowCatalogState reading() { return {Kind::reading, {}}; }
    static SoftRowCatalogState available() { return {Kind::available, {}}; }

    // The same case, and for unavailable the same reason.
    friend bool operator==(const SoftRowCatalogState& a, const SoftRowCatalogState& b)
    {
        return a.kind == b.kind && (a.kind != Kind::unavailable || a.reason == b.reason);
    }
};

} // namespace ostrel
