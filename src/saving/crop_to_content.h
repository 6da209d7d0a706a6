// SPDX-License-Identifier: MIT
// Shrinking the picture rectangle to the pixels that are not colour 0.
#pragma once

void CropToContent();
