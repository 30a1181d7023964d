// Makes one chosen allocation of the calling thread fail (std::bad_alloc, or null from nothrow
// new), so a test can walk a computation through a failure at each of its allocations in turn.
// Other threads are never touched. Works through the replacement operators in the .cpp.
#pragma once

#include <cstddef>

class AllocationFailure {
public:
    // The allocation numbered `failAt` (0 for the next one) on this thread throws, while this lives.
    explicit AllocationFailure(std::size_t failAt);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the chosen allocation came, and so failed.
    bool Struck() const;
};
