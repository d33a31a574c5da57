// A file the library writes on its own account (the capture file): made new,
// written in whole pieces and cut back to a known length after a failed
// write. The calls differ between operating systems; the rules do not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sha::platform {

// A system file handle or descriptor; kNoFile when there is none.
using FileId = std::intptr_t;
inline constexpr FileId kNoFile = -1;

// Opens path for writing from its start: a new regular file, an empty one,
// or a device such as the null device. A file that holds data is refused,
// so nothing recorded before is ever overwritten, and so are pipes and the
// like, which could stall or end the host. kNoFile on refusal, with the
// reason (path first) written to why.
FileId CreateForWriting(const char* path, char* why, std::size_t why_size);

// Writes every byte or says why not; a short write is a failure. A file
// size limit or a closed reader never ends the process with a signal.
bool WriteAll(FileId f, const void* data, std::size_t size, char* why,
              std::size_t why_size);

// Cuts a regular file back to size bytes; does nothing for other files.
void Truncate(FileId f, std::uint64_t size);

void Close(FileId f);

}  // namespace sha::platform
