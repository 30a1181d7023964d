// The reference grid and the three labelled axes drawn at the start of every frame.
#include "app/App.h"

#include "camera/Material.h"

namespace {

const D3DXVECTOR3 kAxisX[] = {
    {-10, 0, 0}, {10, 0, 0}, {10, 2, 0}, {8, 0.2f, 0}, {8, 2, 0}, {10, 0.2f, 0},
};
const D3DXVECTOR3 kAxisY[] = {
    {0, -10, 0}, {0, 10, 0}, {2, 10, 0}, {2, 8, 0}, {2, 10, 0}, {4, 12, 0}, {2, 10, 0}, {0.2f, 12, 0},
};
const D3DXVECTOR3 kAxisZ[] = {
    {0, 0, -10}, {0, 0, 10}, {0, 0.2f, 10}, {0, 0.2f, 8}, {0, 0.2f, 8}, {0, 2.2f, 10}, {0, 2.2f, 8}, {0, 2.2f, 10},
};

Material AxisMaterial(float r, float g, float b)
{
    Material material;
    material.Ambient = {r, g, b, 1.0f};
    return material;
}

}  // namespace

void App::BuildGrid(int cellsAlongZ, int cellsAlongX, float spacing)
{
    const float extentX = static_cast<float>(cellsAlongX) * spacing;
    const float extentZ = static_cast<float>(cellsAlongZ) * spacing;
    gridLineCount = cellsAlongZ + cellsAlongX + 2;
    delete[] gridVertices;
    gridVertices = new D3DXVECTOR3[2 * gridLineCount];

    int point = 0;
    float i = 0.0f;
    for (; i < static_cast<float>(cellsAlongZ); i += 1.0f) {
        gridVertices[point++] = D3DXVECTOR3(0.0f, 0.0f, i * spacing);
        gridVertices[point++] = D3DXVECTOR3(extentX, 0.0f, i * spacing);
    }
    gridVertices[point++] = D3DXVECTOR3(0.0f, 0.0f, extentZ);
    gridVertices[point++] = D3DXVECTOR3(extentX, 0.0f, extentZ);

    float j = 0.0f;
    for (; j < static_cast<float>(cellsAlongX); j += 1.0f) {
        gridVertices[point++] = D3DXVECTOR3(j * spacing, 0.0f, extentZ);
        gridVertices[point++] = D3DXVECTOR3(j * spacing, 0.0f, 0.0f);
    }
    gridVertices[point++] = D3DXVECTOR3(extentX, 0.0f, 0.0f);
    gridVertices[point++] = D3DXVECTOR3(extentX, 0.0f, extentZ);

    D3DXMATRIX centre;
    D3DXMatrixTranslation(&centre, -extentX / 2.0f, 0.0f, -extentZ / 2.0f);
    for (int k = 0; k < point; ++k)
        D3DXVec3TransformCoord(&gridVertices[k], &gridVertices[k], &centre);
}

void App::RenderGridAndAxes(double, float)
{
    device->SetTransform(D3DTS_PROJECTION, camera.GetProjMatrix());
    device->SetTransform(D3DTS_VIEW, camera.GetViewMatrix());
    RenderGrid();
    RenderAxes();
}

// The grid lies in the plane y = 0, where flat ground lies too, and the two rasterise to
// depths that differ by rounding: with the grid's depth in the buffer the ground would lose half
// of those ties and show the grid through as dashes. The grid is the first thing of the frame and
// nothing lies below y = 0, so it leaves the depth buffer untouched and whatever is drawn later
// at or above the plane covers it.
void App::RenderGrid()
{
    D3DMATERIAL9 saved;
    device->GetMaterial(&saved);
    DWORD savedDepthWrite = TRUE;
    device->GetRenderState(D3DRS_ZWRITEENABLE, &savedDepthWrite);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

    Material white;
    white.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    white.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&white);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetFVF(D3DFVF_XYZ);
    if (gridVertices)
        device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(gridLineCount), gridVertices, sizeof(D3DXVECTOR3));

    device->SetRenderState(D3DRS_ZWRITEENABLE, savedDepthWrite);
    device->SetMaterial(&saved);
}

void App::RenderAxes()
{
    D3DMATERIAL9 savedMaterial;
    device->GetMaterial(&savedMaterial);
    DWORD savedAmbient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &savedAmbient);

    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetFVF(D3DFVF_XYZ);

    const Material red = AxisMaterial(1, 0, 0), green = AxisMaterial(0, 1, 0), blue = AxisMaterial(0, 0, 1);
    device->SetMaterial(&red);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 3, kAxisX, sizeof(D3DXVECTOR3));
    device->SetMaterial(&green);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 4, kAxisY, sizeof(D3DXVECTOR3));
    device->SetMaterial(&blue);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 4, kAxisZ, sizeof(D3DXVECTOR3));

    device->SetRenderState(D3DRS_AMBIENT, savedAmbient);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetMaterial(&savedMaterial);
}
