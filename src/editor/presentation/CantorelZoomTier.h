#pragma once

namespace ostrel {

// The size class of the window, from its place between the compact and the full size.
enum class CantorelZoomTier { full, reduced, compact };

} // namespace ostrel
