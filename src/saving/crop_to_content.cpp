// SPDX-License-Identifier: MIT
#include "saving/crop_to_content.h"

void CropToContent() {}
