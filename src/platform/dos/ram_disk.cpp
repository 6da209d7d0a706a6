// SPDX-License-Identifier: MIT
#include "platform/dos/ram_disk.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_state.h"
#include "platform/dos/paths.h"
#include "platform/host_io.h"
#include "platform/platform.h"

namespace pc::dos {
namespace {

std::map<std::string, UniqueFd>& files() { return dosState().ramDisk; }

int64_t sizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_size : 0;
}

int64_t used() {
    int64_t total = 0;
    for (const auto& [name, fd] : files()) total += sizeOf(fd.get());
    return total;
}

// A new memory file, or -1 with errno. The web's runtime has none, nor needs one: its
// own file system is in memory already and is named as the folder of these files.
int makeMemoryFile(const std::string& name) {
#ifdef __EMSCRIPTEN__
    (void)name;
    errno = ENOSYS;
    return -1;
#else
    return memfd_create(name.c_str(), MFD_CLOEXEC);
#endif
}

}  // namespace

bool onRamDisk() { return !dosState().drives.tempNamed; }

bool ramFileExists(const std::string& name) { return files().contains(name); }

int openRamFile(const std::string& name, bool create, bool empty, int& code) {
    auto found = files().find(name);
    if (found == files().end()) {
        if (!create) {
            code = DosError::FileNotFound;
            return -1;
        }
        UniqueFd fd(makeMemoryFile(name));
        if (!fd) {
            code = codeOfErrno(errno);
            return -1;
        }
        found = files().emplace(name, std::move(fd)).first;
    } else if (empty && ftruncate(found->second.get(), 0) != 0) {
        code = codeOfErrno(errno);
        return -1;
    }
    int fd = fcntl(found->second.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) code = codeOfErrno(errno);
    return fd;
}

int deleteRamFile(const std::string& name) { return files().erase(name) == 1 ? 0 : DosError::FileNotFound; }

int replaceRamFile(const std::string& name, std::string_view bytes) {
    auto old = files().find(name);
    int64_t others = used() - (old == files().end() ? 0 : sizeOf(old->second.get()));
    // Whatever happens, the old file is not read as this one.
    if (old != files().end()) files().erase(old);
    if (others + static_cast<int64_t>(bytes.size()) > kRamDiskBytes) return DosError::DiskFull;
    UniqueFd fd(makeMemoryFile(name));
    if (!fd || !writeAll(fd.get(), bytes.data(), bytes.size())) return codeOfErrno(errno);
    files().emplace(name, std::move(fd));
    return 0;
}

int ramDiskRoom(int fd, int64_t end) {
    int64_t growth = end - sizeOf(fd);
    return growth <= 0 || used() + growth <= kRamDiskBytes ? 0 : DosError::DiskFull;
}

}  // namespace pc::dos
