// SPDX-License-Identifier: MIT
// The emulated PC's RAM disk, which holds the program's own files of C:\TMP (the
// listing, the pixel file, the point file) unless a host folder is named for them: as on
// a DOS machine with a RAM disk, looking at pictures then writes nothing on the host.
// Each file is an anonymous memory file under its DOS name, read and written by its
// descriptor as a host file is; together they hold at most kRamDiskBytes. The disk is
// its machine's: a new machine starts with it empty, and nothing of it outlives the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos {

// Room for the program's own files several times over: the pixel file of a 1024 x 768
// picture is 4.5 MiB, the point files of a 640 x 480 one a few MiB.
constexpr int64_t kRamDiskBytes = int64_t{64} << 20;

// Whether the program's own files are on the RAM disk: no host folder is named for them.
bool onRamDisk();

bool ramFileExists(const std::string& name);
// A new descriptor of the file `name` (the caller's to close), made empty first when
// `empty`; a missing file is made when `create`, else 53. -1 with the DOS code.
int openRamFile(const std::string& name, bool create, bool empty, int& code);
// 0, or 53 when there is no such file.
int deleteRamFile(const std::string& name);
// The file `name` holding exactly `bytes`, or, when they do not fit, no file of that
// name (never an older one): 0 or the DOS code.
int replaceRamFile(const std::string& name, std::string_view bytes);
// Whether the RAM file of `fd` may grow to `end` bytes: 0, or 61 (disk full) when the
// disk would then hold more than its bound.
int ramDiskRoom(int fd, int64_t end);

}  // namespace pc::dos
