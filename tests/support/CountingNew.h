// Replaces the global operator new with one that counts, so a test or a
// benchmark can show that a path allocates nothing. Include it in exactly one
// source file of a program. Under AddressSanitizer the sanitizer's operator
// new stays in place and nothing is counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace shatest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsNews = false;
#else
inline constexpr bool kCountsNews = true;
#endif

// Atomic, so the compiler cannot reason the count away.
inline std::atomic<std::size_t> g_news{0};

namespace detail {
// Out of line, so the compiler never pairs a replaced new with free.
[[gnu::noinline]] inline void FreeBlock(void* p) { std::free(p); }
}  // namespace detail

}  // namespace shatest

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
  ++shatest::g_news;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { shatest::detail::FreeBlock(p); }
void operator delete[](void* p) noexcept { shatest::detail::FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept {
  shatest::detail::FreeBlock(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  shatest::detail::FreeBlock(p);
}
#endif
