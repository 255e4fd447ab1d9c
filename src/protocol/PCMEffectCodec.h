#pragma once

#include "protocol/PCMEffect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ostrel::PCMEffectCodec {

// The 1168-byte block in which the device stores one effect, as single-effect dumps, bank dumps
// and the factory presets carry it (before nibble coding). Every failure throws PCMProtocolError.

// Exactly 1168 bytes. Text with characters outside 0x20-0x7F is sanitised to its field first.
std::vector<uint8_t> encode(const PCMEffect& effect);

// A block whose byte count is 0 is an empty register: PCMEffect::emptyRegister().
PCMEffect decode(std::span<const uint8_t> block);

} // namespace ostrel::PCMEffectCodec
