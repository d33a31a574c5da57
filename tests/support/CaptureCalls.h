// A capture as the calls it holds, read with nothing but sha_capture.h, and
// made again through the exports: what a host on any target can do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sha.h"
#include "sha_capture.h"

namespace shatest {

struct Call {
  std::uint32_t kind = 0;
  std::vector<std::uint8_t> payload;
};

// The records of a capture's bytes, up to a record kind of 0 (the room a
// running recording holds). A header that is not a capture's, or a record
// cut short, ends the list with a message in error; "" when whole.
std::vector<Call> ReadCalls(const std::string& bytes, std::string* error);

// The exports a capture replays, as function pointers: the library linked
// into this program. A table of a loaded library with the same names (the
// golden test's) replays through that library instead.
struct LinkedExports {
  int (*sha_create)(int, _sha_data*) = ::sha_create;
  int (*sha_create_by_handle)(int, int) = ::sha_create_by_handle;
  int (*sha_delete)(int) = ::sha_delete;
  int (*sha_delete_by_handle)(int, int) = ::sha_delete_by_handle;
  int (*sha_delete_all_by_handle)(int) = ::sha_delete_all_by_handle;
  int (*sha_create_dummy)(int) = ::sha_create_dummy;
  void (*sha_set)(int, _sha_data*) = ::sha_set;
  void (*sha_set_hoga)(_sha_hoga_packet*) = ::sha_set_hoga;
  void (*sha_set_sise)(_sha_sise_packet*) = ::sha_set_sise;
  void (*sha_set_fo_hoga)(_sha_fo_hoga_packet*) = ::sha_set_fo_hoga;
  void (*sha_set_fo_sise)(_sha_fo_hoga_packet*) = ::sha_set_fo_sise;
  void (*sha_set_real)(SHA_REAL_INFO*) = ::sha_set_real;
  void (*sha_set_order)(SHA_REAL_INFO*) = ::sha_set_order;
  void (*sha_set_jubsu)(SHA_REAL_INFO*) = ::sha_set_jubsu;
  void (*sha_set_miche)(const char*, int, SHA_MICHE_INFO*) = ::sha_set_miche;
  void (*sha_clear_miche)(const char*) = ::sha_clear_miche;
  int (*sha_io_create)(int, int, int) = ::sha_io_create;
  void (*sha_io_delete)(int, int, int) = ::sha_io_delete;
  void (*sha_io_set)(int, int, int, SHA_EVENT*) = ::sha_io_set;
};

namespace detail {

inline int I32(const Call& c, std::size_t at) {
  int v = 0;
  if (at + 4 <= c.payload.size()) std::memcpy(&v, c.payload.data() + at, 4);
  return v;
}

template <class T>
T Copy(const Call& c, std::size_t at = 0) {
  T v{};
  if (at + sizeof v <= c.payload.size())
    std::memcpy(&v, c.payload.data() + at, sizeof v);
  else
    ADD_FAILURE() << "record kind " << c.kind << " too short";
  return v;
}

template <class T>
std::vector<T> Items(const Call& c, std::size_t head) {
  const int n = I32(c, head - 4);
  std::vector<T> items(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i] = Copy<T>(c, head + i * sizeof(T));
  return items;
}

}  // namespace detail

// Makes the call a record stands for, on copies of its payload, as the
// host made it, through the exports of api.
template <class Api>
void MakeCall(const Api& api, const Call& c) {
  using detail::Copy;
  using detail::I32;
  using detail::Items;
  const int a = I32(c, 0), b = I32(c, 4), d = I32(c, 8);
  switch (c.kind) {
    case SHA_CAPTURE_CREATE:
      api.sha_create(a, nullptr);
      break;
    case SHA_CAPTURE_CREATE_BLOCK:
    case SHA_CAPTURE_SET: {
      auto block = std::make_unique<_sha_data>(Copy<_sha_data>(c, 4));
      if (c.kind == SHA_CAPTURE_SET)
        api.sha_set(a, block.get());
      else
        api.sha_create(a, block.get());
      break;
    }
    case SHA_CAPTURE_CREATE_BY_HANDLE:
      api.sha_create_by_handle(a, b);
      break;
    case SHA_CAPTURE_DELETE:
      api.sha_delete(a);
      break;
    case SHA_CAPTURE_DELETE_BY_HANDLE:
      api.sha_delete_by_handle(a, b);
      break;
    case SHA_CAPTURE_DELETE_ALL_BY_HANDLE:
      api.sha_delete_all_by_handle(a);
      break;
    case SHA_CAPTURE_CREATE_DUMMY:
      api.sha_create_dummy(a);
      break;
    case SHA_CAPTURE_HOGA: {
      auto p = Copy<_sha_hoga_packet>(c);
      api.sha_set_hoga(&p);
      break;
    }
    case SHA_CAPTURE_SISE: {
      auto p = Copy<_sha_sise_packet>(c);
      api.sha_set_sise(&p);
      break;
    }
    case SHA_CAPTURE_FO_HOGA:
    case SHA_CAPTURE_FO_SISE: {
      auto p = Copy<_sha_fo_hoga_packet>(c);
      (c.kind == SHA_CAPTURE_FO_HOGA ? api.sha_set_fo_hoga
                                     : api.sha_set_fo_sise)(&p);
      break;
    }
    case SHA_CAPTURE_REAL:
    case SHA_CAPTURE_ORDER:
    case SHA_CAPTURE_JUBSU: {
      auto e = Copy<SHA_REAL_INFO>(c);
      (c.kind == SHA_CAPTURE_REAL    ? api.sha_set_real
       : c.kind == SHA_CAPTURE_ORDER ? api.sha_set_order
                                     : api.sha_set_jubsu)(&e);
      break;
    }
    case SHA_CAPTURE_MICHE:
    case SHA_CAPTURE_CLEAR_MICHE: {
      const std::string account(
          c.payload.begin(),
          c.payload.begin() + std::min<std::size_t>(SHA_CAPTURE_ACCOUNT_SIZE,
                                                    c.payload.size()));
      if (c.kind == SHA_CAPTURE_CLEAR_MICHE) {
        api.sha_clear_miche(account.data());
        break;
      }
      auto list = Items<SHA_MICHE_INFO>(c, SHA_CAPTURE_MICHE_HEAD);
      api.sha_set_miche(account.data(), static_cast<int>(list.size()),
                        list.data());
      break;
    }
    case SHA_CAPTURE_IO_CREATE:
      api.sha_io_create(a, b, d);
      break;
    case SHA_CAPTURE_IO_DELETE:
      api.sha_io_delete(a, b, d);
      break;
    case SHA_CAPTURE_IO_SET: {
      auto events = Items<SHA_EVENT>(c, SHA_CAPTURE_IO_SET_HEAD);
      api.sha_io_set(a, b, static_cast<int>(events.size()), events.data());
      break;
    }
    default:
      ADD_FAILURE() << "record kind " << c.kind << " not known";
  }
}

// The same, through the library linked into this program.
inline void MakeCall(const Call& c) { MakeCall(LinkedExports{}, c); }

// The bytes of a capture holding the calls.
std::string WriteCalls(const std::vector<Call>& calls);

}  // namespace shatest
