// Reference counting for the COM-style objects the system holds by raw pointer.
// An object starts with one reference; the last Release deletes it.
#pragma once

#include "platform/system/Win32Types.h"

class IUnknown {
public:
    IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;

    ULONG AddRef() { return ++references; }
    ULONG Release()
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~IUnknown() = default;

private:
    ULONG references = 1;
};

// Releases a held object and clears the pointer; harmless on null, so safe twice.
template <typename T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}
