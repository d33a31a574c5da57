// Replaces the global operator new with one that counts and that can be
// told to fail, so a test or a benchmark can show that a path allocates
// nothing, or what every call does when memory runs out at any point.
// Include it in exactly one source file of a program.
//
// Every ordinary form of new and delete is replaced, and all of them go to
// malloc and free, so under AddressSanitizer the sanitizer still sees every
// block (and reports leaks); only its pairing of new with delete is lost.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace shatest {

// Every build counts, the sanitizer builds included.
inline constexpr bool kCountsNews = true;

// Atomic, so the compiler cannot reason the counts away.
inline std::atomic<std::size_t> g_news{0};  // calls of operator new
inline std::atomic<long> g_live{0};  // blocks handed out, not yet deleted

namespace detail {
// 0: every call succeeds. Otherwise the value of g_news from which on every
// call fails, as when memory has run out for good.
inline std::atomic<std::size_t> g_fail_from{0};

// Out of line, so the compiler never pairs a replaced new with free.
[[gnu::noinline]] inline void FreeBlock(void* p) {
  if (p == nullptr) return;
  --g_live;
  std::free(p);
}

[[gnu::noinline]] inline void* GetBlock(std::size_t n) noexcept {
  const std::size_t call = ++g_news;
  const std::size_t from = g_fail_from;
  if (from != 0 && call >= from) return nullptr;
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) ++g_live;
  return p;
}
}  // namespace detail

// The nth call of operator new from now (1 = the next) and every later one
// fail until AllowNews: the throwing forms throw std::bad_alloc, the
// nothrow forms give null.
inline void FailNewsFrom(std::size_t nth) {
  detail::g_fail_from = g_news + (nth == 0 ? 1 : nth);
}
inline void AllowNews() { detail::g_fail_from = 0; }

}  // namespace shatest

void* operator new(std::size_t n) {
  if (void* p = shatest::detail::GetBlock(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return shatest::detail::GetBlock(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return shatest::detail::GetBlock(n);
}
void operator delete(void* p) noexcept { shatest::detail::FreeBlock(p); }
void operator delete[](void* p) noexcept { shatest::detail::FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept {
  shatest::detail::FreeBlock(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  shatest::detail::FreeBlock(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  shatest::detail::FreeBlock(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  shatest::detail::FreeBlock(p);
}
