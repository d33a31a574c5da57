// Recording the host's calls.
#include "base/Recording.h"
#include "engine/RecordingStart.h"
#include "sha.h"

extern "C" {

// These three exports keep no state here; argument and result pass unchanged between the caller
// and sha::capture.
int sha_capture_start(const char* path) { return sha::capture::Start(path); }

int sha_capture_stop(void) { return sha::capture::Stop(); }

const char* sha_capture_error(void) { return sha::capture::Error(); }

}  // extern "C"
