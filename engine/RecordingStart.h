// Starting a recording of the host's calls (base/Recording.h) from the
// engine's present state.
#pragma once

namespace sha::capture {

// Opens the capture and writes the engine's state into it as the calls that
// would build it; 1, or 0 with the reason in Error().
int Start(const char* path);

// Starts the recording SHA_CAPTURE names, if it names one; called once the
// library is loaded, when there is no state yet.
void StartFromEnvironment();

}  // namespace sha::capture
