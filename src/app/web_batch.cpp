// SPDX-License-Identifier: MIT
// Batch conversion in the web page: its worker puts every file in memory under /c, asks
// for each the name of its result, and converts them one at a time, each result left
// in /out. The names and the conversion are the native batch's own, file by file.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "batch/convert.h"
#include "batch/job.h"
#include "batch/report.h"
#include "batch/work_folder.h"
#include "batch/workers.h"
#include "platform/dos/dos.h"
#include "saving/output_types.h"

namespace {

constexpr const char* kSources = "/c";
constexpr const char* kOut = "/out";
constexpr const char* kWork = "/qel-batch";

// The error text, empty once ready.
std::string ready() {
    static bool done = false;
    static std::string problem;
    if (done) return problem;
    done = true;
    // The runtime starts with every permission masked: new files would have none.
    umask(022);
    // The work folder must lie in folders only the user can change, as on the host.
    chmod("/", 0755);
    mkdir(kSources, 0755);
    mkdir(kOut, 0755);
    mkdir(kWork, 0700);
    batch::setWorkFolderParent(kWork);
    pc::mountDrive('C', kSources);
    pc::mountDrive('D', kOut);
    problem = batch::prepareConverter();
    return problem;
}

char* copied(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The host folder of a path under /c, and the file's own name.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {kSources, path};
    return {std::string(kSources) + "/" + path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// The file name the result of /c/PATH takes as the type (OutputType), as the native batch
// names it: the file's own name with the type's extension, in the case of the name's.
// The page finds with it the files whose results would clash. A malloc'd string.
extern "C" EMSCRIPTEN_KEEPALIVE char* qel_web_result_name(const char* path, int type) {
    const std::string leaf = splitPath(path).second;
    return copied(OutputFileName(leaf, static_cast<int16_t>(type), ExtensionCase::AsTheSource));
}

// The report line of converting /c/PATH to the type (OutputType), its result left in
// /out; aspect: a PNG stretched to 4:3. A malloc'd string.
extern "C" EMSCRIPTEN_KEEPALIVE char* qel_web_convert(const char* path, int type, int aspect) {
    const std::string source = path;
    if (std::string problem = ready(); !problem.empty()) return copied("failed\t" + source + "\t\t" + problem + "\n");
    batch::Job job;
    job.source = std::string(kSources) + "/" + source;
    batch::ConvertSettings settings;
    settings.outputType = static_cast<int16_t>(type);
    settings.aspect = aspect != 0;
    job.output = std::string(kOut) + "/" +
                 OutputFileName(splitPath(source).second, settings.outputType, ExtensionCase::AsTheSource);
    if (type != OutputType::Png) settings.outDos = "D:\\";
    batch::Result result = batch::convertFile(job, settings);
    return copied(batch::reportLine(source, result));
}
