// Mesh drawing: the uploaded copy of a mesh and its draw call. Until a device offers a way to
// draw, a mesh draws nothing and says so with success, like the null device.
#include "platform/gfx/Mesh.h"

HRESULT DrawMeshSubset(Mesh&, DWORD) { return D3D_OK; }
