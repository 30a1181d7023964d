// The framework's camera bases: key and mouse state from window messages, velocity and rotation
// from that state, view and projection matrices. CFirstPersonCamera flies freely; projects
// derive from it and may replace FrameMove, reading and writing the protected state below.
#pragma once

#include "platform/gfx/D3DXMath.h"
#include "platform/system/Win32Messages.h"

enum D3DUtil_CameraKeys {
    CAM_STRAFE_LEFT = 0,
    CAM_STRAFE_RIGHT,
    CAM_MOVE_FORWARD,
    CAM_MOVE_BACKWARD,
    CAM_MOVE_UP,
    CAM_MOVE_DOWN,
    CAM_RESET,
    CAM_CONTROLDOWN,
    CAM_MAX_KEYS,
    CAM_UNKNOWN = 0xFF
};

// Bits of a key's state byte: held now, went down since the last reset of that bit, and went
// down since the camera last read its keys (so a tap between two frames still acts once).
constexpr BYTE KEY_WAS_DOWN_MASK = 0x80;
constexpr BYTE KEY_IS_DOWN_MASK = 0x01;
constexpr BYTE KEY_PRESSED_SINCE_READ_MASK = 0x02;

// Bits of the mouse-button masks.
constexpr int MOUSE_LEFT_BUTTON = 0x01;
constexpr int MOUSE_MIDDLE_BUTTON = 0x02;
constexpr int MOUSE_RIGHT_BUTTON = 0x04;
constexpr int MOUSE_WHEEL = 0x08;

class CBaseCamera {
public:
    CBaseCamera();
    virtual ~CBaseCamera() = default;

    // Keys, mouse buttons, mouse moves and the wheel update the input state; FrameMove reads it.
    virtual LRESULT HandleMessages(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void FrameMove(float fElapsedTime) = 0;
    // Back to the eye and look-at point of the last SetViewParams.
    virtual void Reset();
    // Also derives yaw and pitch from the eye -> look-at direction (positive pitch looks down).
    virtual void SetViewParams(D3DXVECTOR3* pvEyePt, D3DXVECTOR3* pvLookatPt);
    virtual void SetProjParams(float fFOV, float fAspect, float fNearPlane, float fFarPlane);
    // Mouse presses outside this client rectangle do not start a rotation.
    virtual void SetDragRect(RECT& rc) { m_rcDrag = rc; }
    virtual D3DUtil_CameraKeys MapKey(UINT nKey);

    void SetInvertPitch(bool bInvertPitch) { m_bInvertPitch = bInvertPitch; }
    // Drag: after the keys are released the velocity falls to zero over fTotalDragTimeToZero.
    void SetDrag(bool bMovementDrag, float fTotalDragTimeToZero = 0.25f);
    void SetEnableYAxisMovement(bool bEnableYAxisMovement) { m_bEnableYAxisMovement = bEnableYAxisMovement; }
    void SetEnablePositionMovement(bool bEnablePositionMovement) { m_bEnablePositionMovement = bEnablePositionMovement; }
    // Null min or max leaves that corner unchanged.
    void SetClipToBoundary(bool bClipToBoundary, D3DXVECTOR3* pvMinBoundary, D3DXVECTOR3* pvMaxBoundary);
    void SetScalers(float fRotationScaler = 0.01f, float fMoveScaler = 5.0f)
    {
        m_fRotationScaler = fRotationScaler;
        m_fMoveScaler = fMoveScaler;
    }
    // How many frames the mouse movement is averaged over; values below 1 count as 1.
    void SetNumberOfFramesToSmoothMouseData(int nFrames);
    void SetResetCursorAfterMove(bool bResetCursorAfterMove) { m_bResetCursorAfterMove = bResetCursorAfterMove; }

    const D3DXMATRIX* GetViewMatrix() const { return &m_mView; }
    const D3DXMATRIX* GetProjMatrix() const { return &m_mProj; }
    const D3DXVECTOR3* GetEyePt() const { return &m_vEye; }
    const D3DXVECTOR3* GetLookAtPt() const { return &m_vLookAt; }
    float GetNearClip() const { return m_fNearPlane; }
    float GetFarClip() const { return m_fFarPlane; }
    float GetRotationScaler() const { return m_fRotationScaler; }
    float GetMoveScaler() const { return m_fMoveScaler; }

    bool IsBeingDragged() const { return (m_nCurrentButtonMask & m_nActiveButtonMask) != 0 || m_bRotateWithoutButtonDown; }
    bool IsMouseLButtonDown() const { return (m_nCurrentButtonMask & MOUSE_LEFT_BUTTON) != 0; }
    bool IsMouseMButtonDown() const { return (m_nCurrentButtonMask & MOUSE_MIDDLE_BUTTON) != 0; }
    bool IsMouseRButtonDown() const { return (m_nCurrentButtonMask & MOUSE_RIGHT_BUTTON) != 0; }

protected:
    static bool IsKeyDown(BYTE key) { return (key & KEY_IS_DOWN_MASK) == KEY_IS_DOWN_MASK; }
    static bool WasKeyDown(BYTE key) { return (key & KEY_WAS_DOWN_MASK) == KEY_WAS_DOWN_MASK; }
    // Held now, or pressed and released since the keys were last read: at a few frames a second
    // a quick tap falls between two frames and would otherwise never be seen.
    static bool ActsThisFrame(BYTE key) { return (key & (KEY_IS_DOWN_MASK | KEY_PRESSED_SINCE_READ_MASK)) != 0; }

    // Collects the keyboard direction, the smoothed mouse delta and the game pad's sticks.
    void GetInput(bool bGetKeyboardInput, bool bGetMouseInput, bool bGetGamepadInput, bool bResetCursorAfterMove);
    // Velocity from the input direction x move scaler; rotation delta from mouse and right stick.
    void UpdateVelocity(float fElapsedTime);
    void ConstrainToBoundary(D3DXVECTOR3* pV);
    // The frame's elapsed time, or with the timer paused one frame's worth at the current rate
    // (0 before a rate is known), so the camera still flies while time stands still.
    static float CameraElapsedTime(float fElapsedTime);
    // Whether the mouse turns the camera this frame: a rotate button is held, or none is needed.
    bool IsRotating() const { return (m_nActiveButtonMask & m_nCurrentButtonMask) != 0 || m_bRotateWithoutButtonDown; }

    D3DXMATRIX m_mView;
    D3DXMATRIX m_mProj;

    D3DXVECTOR3 m_vGamePadLeftThumb;
    D3DXVECTOR3 m_vGamePadRightThumb;

    int m_cKeysDown = 0;
    BYTE m_aKeys[CAM_MAX_KEYS] = {};
    D3DXVECTOR3 m_vKeyboardDirection;
    POINT m_ptLastMousePosition = {0, 0};
    D3DXVECTOR2 m_vPendingMouseDelta;
    int m_nCurrentButtonMask = 0;
    int m_nMouseWheelDelta = 0;
    D3DXVECTOR2 m_vMouseDelta;
    float m_fFramesToSmoothMouseData = 2.0f;

    D3DXVECTOR3 m_vDefaultEye;
    D3DXVECTOR3 m_vDefaultLookAt;
    D3DXVECTOR3 m_vEye;
    D3DXVECTOR3 m_vLookAt;
    float m_fCameraYawAngle = 0.0f;
    float m_fCameraPitchAngle = 0.0f;

    RECT m_rcDrag;
    D3DXVECTOR3 m_vVelocity;
    bool m_bMovementDrag = false;
    D3DXVECTOR3 m_vVelocityDrag;
    float m_fDragTimer = 0.0f;
    float m_fTotalDragTimeToZero = 0.25f;
    D3DXVECTOR2 m_vRotVelocity;

    float m_fFOV = 0.0f;
    float m_fAspect = 0.0f;
    float m_fNearPlane = 0.0f;
    float m_fFarPlane = 0.0f;

    float m_fRotationScaler = 0.01f;
    float m_fMoveScaler = 5.0f;

    bool m_bInvertPitch = false;
    bool m_bEnablePositionMovement = true;
    bool m_bEnableYAxisMovement = true;

    bool m_bClipToBoundary = false;
    D3DXVECTOR3 m_vMinBoundary;
    D3DXVECTOR3 m_vMaxBoundary;

    bool m_bResetCursorAfterMove = false;

    int m_nActiveButtonMask = MOUSE_LEFT_BUTTON | MOUSE_MIDDLE_BUTTON | MOUSE_RIGHT_BUTTON;
    bool m_bRotateWithoutButtonDown = false;
};

class CFirstPersonCamera : public CBaseCamera {
public:
    CFirstPersonCamera();

    void FrameMove(float fElapsedTime) override;

    void SetRotateButtons(bool bLeft, bool bMiddle, bool bRight, bool bRotateWithoutButtonDown = false);

    // The inverse of the view matrix: the camera's placement in the world.
    const D3DXMATRIX* GetWorldMatrix() const { return &m_mCameraWorld; }

protected:
    D3DXMATRIX m_mCameraWorld;
};
