// SPDX-License-Identifier: MIT
// The window front-end for the program: the module in the library folder of the
// executable's prefix (bin/../lib/qel, as installed and as built), opened the first time
// a window is asked for. Without it there is no window, as without a display.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/frontends/common/frontends.h"

namespace pc {
namespace {

#ifndef QEL_MODULE_FROM_BIN
#define QEL_MODULE_FROM_BIN "../lib/qel"
#endif

std::string moduleOfExecutable() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + QEL_MODULE_FROM_BIN "/qel-window.so";
}

}  // namespace

std::unique_ptr<Frontend> makeWindowFrontend(const WindowOptions& options, std::string* why) {
    auto fail = [&](std::string reason) -> std::unique_ptr<Frontend> {
        if (why != nullptr) *why = std::move(reason);
        return nullptr;
    };
    std::string module = moduleOfExecutable();
    if (module.empty() || access(module.c_str(), F_OK) != 0) return fail("there is no window module " + module);
    // Never closed: the front-end's code lives in it until the program ends.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A module that is there but does not load is a broken installation: say why.
    if (handle == nullptr) return fail(dlerror());
    using Open = Frontend* (*)(const WindowOptions*, std::string*);
    auto open = reinterpret_cast<Open>(dlsym(handle, "qelOpenWindowFrontend"));
    if (open == nullptr) return fail(module + " is not qel's window module");
    return std::unique_ptr<Frontend>(open(&options, why));
}

}  // namespace pc
