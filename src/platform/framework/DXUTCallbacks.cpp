// Registration of the application's callbacks; each keeps the context it was given.
#include "platform/framework/FrameworkState.h"

// Each setter here fills one slot of the shared Framework().callbacks with a function and the
// context handed back to it. There is one slot per kind of callback, so registering again replaces
// the earlier pair, and a null function empties the slot. Nothing is called at registration, so a
// callback set after its event has passed doesn't hear of that event. The context is kept as a
// bare pointer and must outlive its registration.
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC pCallback, void* pUserContext)
{
    Framework().callbacks.msgProc = pCallback;
    Framework().callbacks.msgProcContext = pUserContext;
}

void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD pCallback, void* pUserContext)
{
    Framework().callbacks.keyboard = pCallback;
    Framework().callbacks.keyboardContext = pUserContext;
}

// The move flag is stored anew with each registration, so registering again without it turns mouse
// moves off.
void DXUTSetCallbackMouse(LPDXUTCALLBACKMOUSE pCallback, bool bIncludeMouseMove, void* pUserContext)
{
    Framework().callbacks.mouse = pCallback;
    Framework().callbacks.mouseIncludesMoves = bIncludeMouseMove;
    Framework().callbacks.mouseContext = pUserContext;
}

void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE pCallback, void* pUserContext)
{
    Framework().callbacks.frameMove = pCallback;
    Framework().callbacks.frameMoveContext = pUserContext;
}

void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS pCallback, void* pUserContext)
{
    Framework().callbacks.deviceChanging = pCallback;
    Framework().callbacks.deviceChangingContext = pUserContext;
}

// Device selection asks this rule first and the device-changing one after it, so both must be
// registered before DXUTCreateDevice to affect its choice.
void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE pCallback, void* pUserContext)
{
    Framework().callbacks.acceptable = pCallback;
    Framework().callbacks.acceptableContext = pUserContext;
}

void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED pCallback, void* pUserContext)
{
    Framework().callbacks.created = pCallback;
    Framework().callbacks.createdContext = pUserContext;
}

void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET pCallback, void* pUserContext)
{
    Framework().callbacks.reset = pCallback;
    Framework().callbacks.resetContext = pUserContext;
}

void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST pCallback, void* pUserContext)
{
    Framework().callbacks.lost = pCallback;
    Framework().callbacks.lostContext = pUserContext;
}

void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED pCallback, void* pUserContext)
{
    Framework().callbacks.destroyed = pCallback;
    Framework().callbacks.destroyedContext = pUserContext;
}

void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER pCallback, void* pUserContext)
{
    Framework().callbacks.frameRender = pCallback;
    Framework().callbacks.frameRenderContext = pUserContext;
}
