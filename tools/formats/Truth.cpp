#include "formats/Truth.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace shasim {
namespace {
constexpr const char* kTruthHeader =
    "record code ord_no price qty_ahead orders_ahead own_qty";
constexpr size_t kLineMax = 255;  // as fgets into a buffer of 256

// A decimal field as the writer prints it: an optional minus and at most
// `digits` digits, so no value can overflow; false for anything else.
template <class T>
bool Field(const char*& p, int digits, bool sign, T* out) {
  bool neg = false;
  if (sign && *p == '-') {
    neg = true;
    ++p;
  }
  T v = 0;
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    if (++n > digits) return false;
    v = static_cast<T>(v * 10 + (*p++ - '0'));
  }
  if (n == 0) return false;
  *out = neg ? static_cast<T>(-v) : v;
  return true;
}

// The row of a line the writer made, read without sscanf; false for any
// other line, which is then read the slow way.
bool FastRow(const char* p, TruthRow* r) {
  auto gap = [&p] {
    if (*p != ' ') return false;
    ++p;
    return true;
  };
  return Field(p, 18, false, &r->record) && gap() &&
         Field(p, 9, true, &r->code) && gap() &&
         Field(p, 9, true, &r->ord_no) && gap() &&
         Field(p, 9, true, &r->price) && gap() &&
         Field(p, 18, true, &r->qty_ahead) && gap() &&
         Field(p, 9, true, &r->orders_ahead) && gap() &&
         Field(p, 9, true, &r->own_qty) && (*p == '\n' || *p == '\0');
}

}  // namespace

void TruthSink::Put(const TruthRow& r) {
  if (rows_) {
    rows_->push_back(r);
    return;
  }
  if (!started_) {
    std::fprintf(file_, "%s\n", kTruthHeader);
    started_ = true;
  }
  std::fprintf(file_, "%" PRIu64 " %d %d %d %" PRId64 " %d %d\n", r.record,
               r.code, r.ord_no, r.price, r.qty_ahead, r.orders_ahead,
               r.own_qty);
}

void TruthSink::Finish() {
  if (!file_) return;
  if (!started_) std::fprintf(file_, "%s\n", kTruthHeader);
  started_ = true;
  std::fflush(file_);
}

bool TruthSource::Line(char* out) {
  constexpr size_t kBlock = 1 << 20;
  if (end_ - pos_ < kLineMax && !eof_) {
    if (end_ > pos_) std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (buf_.size() < kBlock) buf_.resize(kBlock);
    while (end_ < kLineMax && !eof_) {
      const size_t n =
          std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
      if (n == 0) {
        eof_ = true;
        // A read that failed (a folder, an I/O error) is not the end.
        if (std::ferror(file_) && error_.empty())
          error_ = std::string("read error: ") +
                   std::strerror(errno != 0 ? errno : EIO);
      }
      end_ += n;
    }
  }
  if (pos_ == end_) return false;
  const size_t avail = std::min(end_ - pos_, kLineMax);
  const char* from = buf_.data() + pos_;
  const void* nl = std::memchr(from, '\n', avail);
  const size_t n = nl ? static_cast<const char*>(nl) - from + 1 : avail;
  std::memcpy(out, from, n);
  out[n] = '\0';
  pos_ += n;
  return true;
}

bool TruthSource::Next(TruthRow* row) {
  if (rows_) {
    if (at_ >= rows_->size()) return false;
    *row = (*rows_)[at_++];
    return true;
  }
  if (!error_.empty()) return false;
  char buf[kLineMax + 1];
  while (Line(buf)) {
    ++line_;
    if (line_ == 1) {
      if (std::strncmp(buf, kTruthHeader, std::strlen(kTruthHeader)) != 0) {
        error_ = "line 1: not a ground-truth file";
        return false;
      }
      continue;
    }
    if (FastRow(buf, row)) return true;
    if (std::sscanf(buf, "%" SCNu64 " %d %d %d %" SCNd64 " %d %d", &row->record,
                    &row->code, &row->ord_no, &row->price, &row->qty_ahead,
                    &row->orders_ahead, &row->own_qty) != 7) {
      error_ = "line " + std::to_string(line_) + ": bad ground-truth row";
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace shasim
