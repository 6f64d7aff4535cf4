#pragma once
// The largest single allocation made while a LargestAllocation lives, for tests that pin memory
// bounds: a reader must not allocate what a header claims before the data is there. Counted only in
// AddressSanitizer builds (the sanitizer's allocator reports every allocation); elsewhere
// Available() is false and Bytes() stays 0.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (gcc ships the runtime, not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace Testing {

class LargestAllocation {
public:
    LargestAllocation()
    {
        Install();
        s_largest = 0;
        s_watching = true;
    }
    ~LargestAllocation() { s_watching = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    [[nodiscard]] static bool Available()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    [[nodiscard]] std::size_t Bytes() const { return s_largest; }

private:
    static void OnAllocate([[maybe_unused]] const volatile void* block, std::size_t size)
    {
        if (!s_watching)
            return;
        std::size_t largest = s_largest.load();
        while (size > largest && !s_largest.compare_exchange_weak(largest, size)) {
        }
    }
    static void OnFree([[maybe_unused]] const volatile void* block) {}
    static void Install()
    {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
        (void)installed;
#endif
    }

    static inline std::atomic<std::size_t> s_largest{0};
    static inline std::atomic<bool> s_watching{false};
};

} // namespace Testing
