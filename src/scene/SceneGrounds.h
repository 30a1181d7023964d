// The grounds a scene is drawn with when they are not the media files' blend maps: painted
// from the terrain's shape (and its erosion), or an opened export folder's own blend maps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lab/LabSettings.h"
#include "layers/LayerStack.h"
#include "platform/gfx/D3DX9.h"
#include "scene/LoadedTerrain.h"
#include "scene/Scene.h"

// Paints the terrain's blend maps from its heights when `settings` take the grounds from the
// terrain; logs what it did. True when it painted them.
bool PaintGroundsFromTerrain(IDirect3DDevice9* device, Scene& scene, const LabSettings& settings);
// The lab's line for grounds that now follow the terrain by its shape, where the scene before
// drew the media files' blend maps; none otherwise.
std::optional<std::string> GroundsChangeNote(const LabSettings& settings, bool groundsFromTerrainBefore);

// Puts the loaded folder's own blend maps over the terrain's while the scene's heights are the
// folder's (they may have been painted by hand). Returns a problem per map it had to refuse,
// each already logged; the default blend map stays in its place.
std::vector<std::string> ApplyLoadedBlendMaps(IDirect3DDevice9* device, Scene& scene, const LoadedTerrain& loaded,
                                              const LabSettings& settings);

// Lays the stack's paint layers over the terrain's blend maps, their smaller levels following.
void ApplyPaintLayers(Scene& scene, const LayerStack& layers);
