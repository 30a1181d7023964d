// An owning handle for one reference to a COM-style object: released once, when the handle is
// reset, assigned over or destroyed; moving hands the reference on and leaves the source empty.
// Objects made through an out-parameter (CreateTexture(device, &texture)) are made into Out().
#pragma once

#include <utility>

template <typename T>
class ComRef {
public:
    ComRef() = default;
    // Takes over the reference `object` carries (it is not added to).
    explicit ComRef(T* object) : object(object) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    void Reset()
    {
        if (object)
            std::exchange(object, nullptr)->Release();
    }
    // Releases what is held and hands out the slot a creating call fills.
    T** Out()
    {
        Reset();
        return &object;
    }
    // Hands the reference to a holder that releases it itself.
    T* Detach() { return std::exchange(object, nullptr); }

private:
    T* object = nullptr;
};
