#pragma once

#include "FakeMetadataDiscoveryEditor.h"
#include "editor/session/metadata/MetadataContext.h"

#include <optional>
#include <vector>

namespace ostrel {

// The selected route, the product proven on it, and what the context asks of the session when a
// reply moves it: the live metadata forgotten, the Soft Row passes told the product.
class FakeMetadataContextEditor : public MetadataContext::Editor, public FakeMetadataDiscoveryEditor {
public:
    std::optional<PCMProductID> proven;
    int forgotten = 0;
    std::vector<PCMProductID> passProducts;

    std::optional<PCMProductID> provenRouteProduct() const override { return proven; }
    void forgetLiveMetadata() override { ++forgotten; }
    void passesAdoptProduct(PCMProductID product) override { passProducts.push_back(product); }
};

} // namespace ostrel
