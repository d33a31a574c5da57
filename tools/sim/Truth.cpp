/*
 * Moves truth rows through a vector or a text file, the vector taking precedence. In a file, the
 * first Put or else Finish writes the header, which Next checks before it parses rows.
 */
#include "sim/Truth.h"

#include <cinttypes>
#include <cstring>

namespace shasim {
namespace {
constexpr const char* kTruthHeader =
    "record code ord_no price qty_ahead orders_ahead own_qty";
}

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

bool TruthSource::Next(TruthRow* row) {
  if (rows_) {
    if (at_ >= rows_->size()) return false;
    *row = (*rows_)[at_++];
    return true;
  }
  // An error is sticky: later calls read nothing more. Since end of input also returns false,
  // callers need error() to tell them apart.
  if (!error_.empty()) return false;
  char buf[256];
  while (std::fgets(buf, sizeof buf, file_)) {
    ++line_;
    if (line_ == 1) {
      if (std::strncmp(buf, kTruthHeader, std::strlen(kTruthHeader)) != 0) {
        error_ = "line 1: not a ground-truth file";
        return false;
      }
      continue;
    }
    // All seven fields must convert; a short row fails but may already have overwritten the
    // leading fields of *row.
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
