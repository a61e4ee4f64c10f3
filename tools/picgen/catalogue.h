#pragma once

#include <vector>

#include "tools/picgen/picture.h"

namespace picgen {

// The image packs shipped with the game, below image_packs/.
std::vector<PackPlan> packaged_packs();

// The packs the development service offers for sale, one folder per slug.
std::vector<DemoPack> demo_packs();

}  // namespace picgen
