// The replacement operator new behind AllocationFailure: it counts the calling thread's
// allocations while a failure is armed and throws at the chosen one. Unarmed it is plain malloc.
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

void* operator new(std::size_t size)
{
    if (armed.active) {
        if (armed.remaining == 0) {
            armed.active = false;
            armed.struck = true;
            throw std::bad_alloc();
        }
        --armed.remaining;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// The library's temporary buffers (std::stable_sort's) come from here and go back through the
// operator delete below, so both must be ours.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
