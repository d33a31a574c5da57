// The registry exports' steps, results and log lines;
// boundary/RegistryExports.cpp forwards to these.
#pragma once

#include "sha.h"

namespace sha::registry {

int IsExist(int code);
int Create(int code, _sha_data* block);
int CreateByHandle(int code, int handle);
int Delete(int code);
int DeleteByHandle(int code, int handle);
int DeleteAllByHandle(int handle);
int GetHandleList(int code, int* handles);
int IsExistByHandle(int code, int handle);
int CreateDummy(int code);
void Set(int code, _sha_data* block);
_sha_data* Get(int code);

}  // namespace sha::registry
