// The replacement operators new behind AllocationFailure: they count the calling thread's
// allocations while a failure is armed and fail the chosen one (throwing, or null for the nothrow
// forms). Unarmed they are plain malloc. The aligned forms are left alone.
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {

struct Armed {
    bool active = false;
    bool struck = false;
    std::size_t remaining = 0;
};

thread_local Armed armed;

// Null for the chosen allocation or when memory runs out.
void* Allocate(std::size_t size) noexcept
{
    if (armed.active) {
        if (armed.remaining == 0) {
            armed.active = false;
            armed.struck = true;
            return nullptr;
        }
        --armed.remaining;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

AllocationFailure::AllocationFailure(std::size_t failAt)
{
    armed = {true, false, failAt};
}

AllocationFailure::~AllocationFailure()
{
    armed.active = false;
}

bool AllocationFailure::Struck() const
{
    return armed.struck;
}

// Every plain form is replaced, so whatever form allocates, the matching release is free().
void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
