// SPDX-License-Identifier: MIT
// The JPEG and GIF readers and the colour quantiser for the program: the module beside
// the window module (bin/../lib/qel), opened the first time a picture needs it, so that
// a run of the other types never maps its libraries. These definitions take the place
// of the readers' own, which the tests link directly.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loading/gif_reader.h"
#include "loading/indexed_picture.h"
#include "loading/jpeg_reader.h"
#include "loading/quantiser.h"

#ifndef QEL_MODULE_FROM_BIN
#define QEL_MODULE_FROM_BIN "../lib/qel"
#endif

namespace {

struct Module {
    bool tried = false;
    std::string why;  // empty once loaded
    void (*readJpeg)(const std::string*, ShowOutcome*) = nullptr;
    void (*readGif)(const std::string*, ShowOutcome*) = nullptr;
    bool (*quantised)(int, int, const std::vector<uint8_t>*, IndexedPicture*) = nullptr;
    void (*setThreads)(int) = nullptr;
};
Module module;
int threads = 0;  // 0: the quantiser's own choice

Module& picturesModule() {
    if (module.tried) return module;
    module.tried = true;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + QEL_MODULE_FROM_BIN "/qel-pictures.so";
    if (n <= 0 || access(path.c_str(), F_OK) != 0) {
        module.why = "there is no picture module " + path;
        return module;
    }
    // Never closed: the readers' code lives in it until the program ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        module.why = error != nullptr ? error : "the picture module does not load";
        return module;
    }
    auto find = [&](const char* name) { return dlsym(handle, name); };
    module.readJpeg = reinterpret_cast<void (*)(const std::string*, ShowOutcome*)>(find("qelReadJpegPicture"));
    module.readGif = reinterpret_cast<void (*)(const std::string*, ShowOutcome*)>(find("qelReadGifPicture"));
    module.quantised =
        reinterpret_cast<bool (*)(int, int, const std::vector<uint8_t>*, IndexedPicture*)>(find("qelQuantisedRgba"));
    module.setThreads = reinterpret_cast<void (*)(int)>(find("qelSetQuantiserThreads"));
    if (!module.readJpeg || !module.readGif || !module.quantised || !module.setThreads) {
        module.why = path + " is not qel's picture module";
        return module;
    }
    if (threads > 0) module.setThreads(threads);
    return module;
}

// Through the module, or the refusal that says why it is missing.
ShowOutcome readThrough(void (*Module::*reader)(const std::string*, ShowOutcome*), const std::string& fileName) {
    if (!picturesModule().why.empty()) return UnreadablePicture("ERROR: " + module.why);
    ShowOutcome outcome;
    (module.*reader)(&fileName, &outcome);
    return outcome;
}

}  // namespace

ShowOutcome ReadJpegPicture(const std::string& fileName) { return readThrough(&Module::readJpeg, fileName); }

ShowOutcome ReadGifPicture(const std::string& fileName) { return readThrough(&Module::readGif, fileName); }

bool QuantisedRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    // The caller reports the failure as its own.
    Module& m = picturesModule();
    return m.why.empty() && m.quantised(width, height, &rgba, &picture);
}

void SetQuantiserThreads(int count) {
    threads = count;
    if (module.tried && module.why.empty()) module.setThreads(count);
}
