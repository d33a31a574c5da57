// The engine lives in static storage: built by the library's first
// initialisation and destroyed by the finalisation that balances it.
#include <new>

#include "base/Recording.h"
#include "engine/RecordingStart.h"
#include "engine/ShaEngine.h"

namespace {

alignas(TShaEngine) unsigned char g_storage[sizeof(TShaEngine)];
int g_load_count = 0;

// A recording the environment asks for starts with the engine, and any
// recording is written out before the engine goes.
void Load() {
  if (g_load_count++ != 0) return;
  new (g_storage) TShaEngine();
  sha::capture::StartFromEnvironment();
}

void Unload() {
  if (g_load_count <= 0 || --g_load_count != 0) return;
  sha::capture::Stop();
  reinterpret_cast<TShaEngine*>(g_storage)->~TShaEngine();
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

namespace {

// The same objects make sha.dll and the static library the tests link into
// their executables, where no DllMain is ever called.
bool LinkedIntoExecutable() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&g_load_count), &self);
  return self == GetModuleHandleW(nullptr);
}

// The runtime has built every static object before process attach and
// destroys them after process detach, so the engine may use them freely.
struct ExecutableLifetime {
  ExecutableLifetime() {
    if (LinkedIntoExecutable()) Load();
  }
  ~ExecutableLifetime() {
    if (LinkedIntoExecutable()) Unload();
  }
};

#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
ExecutableLifetime g_executable_lifetime;

}  // namespace

// A detach at process exit still destroys the engine, so its log files are
// flushed and closed.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Load();
  if (reason == DLL_PROCESS_DETACH) Unload();
  return TRUE;
}

#else

namespace {
__attribute__((constructor(101))) void OnLoad() { Load(); }
__attribute__((destructor(101))) void OnUnload() { Unload(); }
}  // namespace

#endif

TShaEngine& TheEngine() {
  return *std::launder(reinterpret_cast<TShaEngine*>(g_storage));
}
