// Module registry exports.
#include "boundary/Registry.h"

#include "sha.h"

extern "C" {

// C linkage allows no overloads, so the forms that take a code, a handle or both each need a name
// of their own.
int sha_is_exist(int code) { return sha::registry::IsExist(code); }

int sha_create(int code, _sha_data* block) {
  return sha::registry::Create(code, block);
}

int sha_create_by_handle(int code, int handle) {
  return sha::registry::CreateByHandle(code, handle);
}

int sha_delete(int code) { return sha::registry::Delete(code); }

int sha_delete_by_handle(int code, int handle) {
  return sha::registry::DeleteByHandle(code, handle);
}

int sha_delete_all_by_handle(int handle) {
  return sha::registry::DeleteAllByHandle(handle);
}

// No length comes with handles, so the callee cannot tell how much room there is; the caller must
// provide enough.
int sha_get_handle_list(int code, int* handles) {
  return sha::registry::GetHandleList(code, handles);
}

int sha_is_exist_by_handle(int code, int handle) {
  return sha::registry::IsExistByHandle(code, handle);
}

int sha_create_dummy(int code) { return sha::registry::CreateDummy(code); }

// Nothing is returned, so the caller cannot learn from this call whether the block was taken.
void sha_set(int code, _sha_data* block) { sha::registry::Set(code, block); }

_sha_data* sha_get(int code) { return sha::registry::Get(code); }

}  // extern "C"
