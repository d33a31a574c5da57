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

// ---- writing through a shared mapping of the file ------------------------
// A store into the mapping is in the file as soon as it is made: a process
// killed outright leaves it there, and nothing waits in a buffer of ours.

// True for a file written through a mapping (a regular file, not on
// Windows); the others are written with one write per record.
bool IsMappable(FileId f);

// The size of a page of the mapping; a window starts at a multiple of it.
std::size_t MapGranule();

// Makes the regular file at least size bytes long, with the room allocated
// on the disk, so a later store into the mapping cannot fault for want of
// space. False with the reason (a full disk, a file size limit) otherwise,
// or when the file is not one that can be mapped.
bool Reserve(FileId f, std::uint64_t size, char* why, std::size_t why_size);

// A writable shared view of bytes [offset, offset + size) of the file, or
// null when the system gives none (a device, or Windows, where the caller
// writes instead). offset is a multiple of MapGranule().
void* Map(FileId f, std::uint64_t offset, std::size_t size);
void Unmap(void* view, std::size_t size);

}  // namespace sha::platform
