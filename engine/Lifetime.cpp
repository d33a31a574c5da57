// The engine lives in static storage: built by the library's first
// initialisation and destroyed by the finalisation that balances it.
#include <new>

#include "engine/ShaEngine.h"

namespace {

alignas(TShaEngine) unsigned char g_storage[sizeof(TShaEngine)];
int g_load_count = 0;

void Load() {
  if (g_load_count++ == 0) new (g_storage) TShaEngine();
}

void Unload() {
  if (g_load_count > 0 && --g_load_count == 0)
    reinterpret_cast<TShaEngine*>(g_storage)->~TShaEngine();
}

#if defined(_WIN32)
}  // namespace
#include <windows.h>
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Load();
  if (reason == DLL_PROCESS_DETACH) Unload();
  return TRUE;
}
namespace {
#else
__attribute__((constructor(101))) void OnLoad() { Load(); }
__attribute__((destructor(101))) void OnUnload() { Unload(); }
#endif

}  // namespace

TShaEngine& TheEngine() {
  return *std::launder(reinterpret_cast<TShaEngine*>(g_storage));
}
