// Flow-watch exports.
#include "boundary/Io.h"

#include "sha.h"

extern "C" {

int sha_io_create(int code, int filter, int handle) {
  return sha::io::Create(code, filter, handle);
}

void sha_io_delete(int code, int filter, int handle) {
  sha::io::Delete(code, filter, handle);
}

SHA_IO* sha_io_get(int code, int filter, int handle) {
  return sha::io::Get(code, filter, handle);
}

SHA_IO_PRICE* sha_io_get_price(int code, int filter, int handle, int price) {
  return sha::io::GetPrice(code, filter, handle, price);
}

SHA_IO_LIST* sha_io_get_new(int code, int filter, int handle) {
  return sha::io::GetNew(code, filter, handle);
}

SHA_IO_LIST* sha_io_get_cancel(int code, int filter, int handle) {
  return sha::io::GetCancel(code, filter, handle);
}

SHA_IO_JJ_LIST* sha_io_get_jj(int code, int filter, int handle) {
  return sha::io::GetJj(code, filter, handle);
}

int sha_io_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return sha::io::Power(code, filter, handle, rec);
}

int sha_get_io_power_ratio(int code, int filter, int level_cnt, int handle) {
  return sha::io::PowerRatio(code, filter, level_cnt, handle);
}

void sha_io_set(int code, int filter, int count, SHA_EVENT* events) {
  sha::io::Set(code, filter, count, events);
}

int sha_ch_get_power(int code, int filter, int handle, SHA_IO_POWER* rec) {
  return sha::io::ChPower(code, filter, handle, rec);
}

int sha_get_ch_power_ratio(int code, int filter, int level_cnt, int handle) {
  return sha::io::ChPowerRatio(code, filter, level_cnt, handle);
}

}  // extern "C"
