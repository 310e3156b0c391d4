#pragma once

// The panel: the 900 x 388 background with everything printed, cut or mounted on the plate.

#include "Picture.h"

namespace artwork
{
/** The bare plate in 16 bits: dark anodised metal with a fine horizontal grain and a little light falling from above. */
Picture drawBackground();
} // namespace artwork
