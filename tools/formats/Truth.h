// Ground truth of the user's own orders: after every packet of an
// instrument, where each of its own orders really stands in its queue.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace shasim {

struct TruthRow {
  uint64_t record = 0;  // index of the packet record in the capture, from 0
  int32_t code = 0;
  int32_t ord_no = 0;
  int32_t price = 0;
  int64_t qty_ahead = 0;
  int32_t orders_ahead = 0;
  int32_t own_qty = 0;
};

class TruthSink {
 public:
  explicit TruthSink(std::FILE* file) : file_(file) {}
  explicit TruthSink(std::vector<TruthRow>* rows) : rows_(rows) {}
  void Put(const TruthRow& row);
  void Finish();

 private:
  std::FILE* file_ = nullptr;
  std::vector<TruthRow>* rows_ = nullptr;
  bool started_ = false;
};

// Reads the rows back in file order.
// A file is read in large blocks, ahead of the rows handed out.
class TruthSource {
 public:
  explicit TruthSource(std::FILE* file) : file_(file) {}
  explicit TruthSource(const std::vector<TruthRow>* rows) : rows_(rows) {}
  bool Next(TruthRow* row);
  const std::string& error() const { return error_; }

 private:
  // The next line as fgets with a 256-byte buffer would give it (at most
  // 255 bytes, up to and including a newline), terminated; false at the
  // end of the file.
  bool Line(char* out);
  std::FILE* file_ = nullptr;
  const std::vector<TruthRow>* rows_ = nullptr;
  size_t at_ = 0;
  int line_ = 0;
  std::string error_;
  std::vector<char> buf_;  // read and not yet consumed: [pos_, end_)
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace shasim
