// Moving the sun over a terrain that is already built: only the light map depends on it.
#include "diagnostics/QuietProgress.h"
#include "terrain/Terrain.h"

void Terrain::RecastLightMap(const D3DXVECTOR3& newDirToLight)
{
    dirToLight = newDirToLight;
    const QuietProgress quiet(QuietProgress::kForever);
    CalculateLightMap();
}
