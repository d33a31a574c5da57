#include "support/CaptureCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "sha.h"

namespace shatest {
namespace {

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

int I32(const Call& c, std::size_t at) {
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

}  // namespace

std::vector<Call> ReadCalls(const std::string& bytes, std::string* error) {
  std::vector<Call> calls;
  error->clear();
  if (bytes.size() < sizeof(SHA_CAPTURE_HEADER) ||
      U32(bytes, 0) != SHA_CAPTURE_MAGIC ||
      U32(bytes, 4) != SHA_CAPTURE_VERSION) {
    *error = "no capture header";
    return calls;
  }
  std::size_t at = sizeof(SHA_CAPTURE_HEADER);
  while (at < bytes.size()) {
    if (bytes.size() - at < sizeof(SHA_CAPTURE_RECORD)) {
      *error = "record header cut at offset " + std::to_string(at);
      break;
    }
    const std::uint32_t length = U32(bytes, at + 4);
    if (length > SHA_CAPTURE_MAX_PAYLOAD ||
        bytes.size() - at - sizeof(SHA_CAPTURE_RECORD) < length) {
      *error = "record cut at offset " + std::to_string(at);
      break;
    }
    Call c;
    c.kind = U32(bytes, at);
    const char* p = bytes.data() + at + sizeof(SHA_CAPTURE_RECORD);
    c.payload.assign(p, p + length);
    calls.push_back(std::move(c));
    at += sizeof(SHA_CAPTURE_RECORD) + length;
  }
  return calls;
}

std::string WriteCalls(const std::vector<Call>& calls) {
  std::string out;
  auto put = [&](std::uint32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
  };
  put(SHA_CAPTURE_MAGIC);
  put(SHA_CAPTURE_VERSION);
  for (const Call& c : calls) {
    put(c.kind);
    put(static_cast<std::uint32_t>(c.payload.size()));
    out.append(c.payload.begin(), c.payload.end());
  }
  return out;
}

void MakeCall(const Call& c) {
  const int a = I32(c, 0), b = I32(c, 4), d = I32(c, 8);
  switch (c.kind) {
    case SHA_CAPTURE_CREATE:
      sha_create(a, nullptr);
      break;
    case SHA_CAPTURE_CREATE_BLOCK:
    case SHA_CAPTURE_SET: {
      auto block = std::make_unique<_sha_data>(Copy<_sha_data>(c, 4));
      if (c.kind == SHA_CAPTURE_SET)
        sha_set(a, block.get());
      else
        sha_create(a, block.get());
      break;
    }
    case SHA_CAPTURE_CREATE_BY_HANDLE:
      sha_create_by_handle(a, b);
      break;
    case SHA_CAPTURE_DELETE:
      sha_delete(a);
      break;
    case SHA_CAPTURE_DELETE_BY_HANDLE:
      sha_delete_by_handle(a, b);
      break;
    case SHA_CAPTURE_DELETE_ALL_BY_HANDLE:
      sha_delete_all_by_handle(a);
      break;
    case SHA_CAPTURE_CREATE_DUMMY:
      sha_create_dummy(a);
      break;
    case SHA_CAPTURE_HOGA: {
      auto p = Copy<_sha_hoga_packet>(c);
      sha_set_hoga(&p);
      break;
    }
    case SHA_CAPTURE_SISE: {
      auto p = Copy<_sha_sise_packet>(c);
      sha_set_sise(&p);
      break;
    }
    case SHA_CAPTURE_FO_HOGA:
    case SHA_CAPTURE_FO_SISE: {
      auto p = Copy<_sha_fo_hoga_packet>(c);
      (c.kind == SHA_CAPTURE_FO_HOGA ? sha_set_fo_hoga : sha_set_fo_sise)(&p);
      break;
    }
    case SHA_CAPTURE_REAL:
    case SHA_CAPTURE_ORDER:
    case SHA_CAPTURE_JUBSU: {
      auto e = Copy<SHA_REAL_INFO>(c);
      (c.kind == SHA_CAPTURE_REAL    ? sha_set_real
       : c.kind == SHA_CAPTURE_ORDER ? sha_set_order
                                     : sha_set_jubsu)(&e);
      break;
    }
    case SHA_CAPTURE_MICHE: {
      const std::string account(c.payload.begin(),
                                c.payload.begin() + SHA_CAPTURE_ACCOUNT_SIZE);
      auto list = Items<SHA_MICHE_INFO>(c, SHA_CAPTURE_MICHE_HEAD);
      sha_set_miche(account.data(), static_cast<int>(list.size()), list.data());
      break;
    }
    case SHA_CAPTURE_CLEAR_MICHE: {
      const std::string account(c.payload.begin(),
                                c.payload.begin() + SHA_CAPTURE_ACCOUNT_SIZE);
      sha_clear_miche(account.data());
      break;
    }
    case SHA_CAPTURE_IO_CREATE:
      sha_io_create(a, b, d);
      break;
    case SHA_CAPTURE_IO_DELETE:
      sha_io_delete(a, b, d);
      break;
    case SHA_CAPTURE_IO_SET: {
      auto events = Items<SHA_EVENT>(c, SHA_CAPTURE_IO_SET_HEAD);
      sha_io_set(a, b, static_cast<int>(events.size()), events.data());
      break;
    }
    default:
      ADD_FAILURE() << "record kind " << c.kind << " not known";
  }
}

}  // namespace shatest
