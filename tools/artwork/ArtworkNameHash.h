#pragma once

#include <cstdint>

namespace EmbeddedArtwork
{
/** The 32-bit look-up hash of a resource identifier: h = 31 h + c over its bytes, each byte read as signed. */
constexpr uint32_t nameHash (const char* name) noexcept
{
    uint32_t h = 0;

    if (name != nullptr)
        for (; *name != 0; ++name)
            h = 31u * h + static_cast<uint32_t> (static_cast<int32_t> (static_cast<signed char> (*name)));

    return h;
}
} // namespace EmbeddedArtwork
