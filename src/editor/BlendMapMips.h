// A blend map's smaller levels follow a change of its first: the texels of each level below
// that the changed rectangle reaches are made again as the mean of the four above them.
#pragma once

#include "editor/GridRect.h"
#include "platform/gfx/D3D9.h"

void UpdateSmallerLevels(IDirect3DTexture9* texture, const GridRect& changedTexels);
