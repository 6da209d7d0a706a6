// SPDX-License-Identifier: MIT
// Batch conversion in the web page: its worker puts every file in memory under /c, asks
// for each the name of its result, and converts them one at a time, each result left
// in /out. The names and the conversion are the native batch's own, file by file.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/convert.h"
#include "batch/job.h"
#include "batch/report.h"
#include "batch/work_folder.h"
#include "batch/workers.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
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

}  // namespace

// The file name the result of /c/NAME takes as the type (OutputType), as the native batch
// names it: the PNG from the name itself, the others from the DOS name the file shows
// among the others of /c. The page finds with it the files whose results would clash. A
// malloc'd string.
extern "C" EMSCRIPTEN_KEEPALIVE char* qel_web_result_name(const char* name, int type) {
    const auto outputType = static_cast<int16_t>(type);
    if (outputType == OutputType::Png) return copied(OutputFileName(name, outputType));
    return copied(OutputFileName(pc::dos::nameOfHost(kSources, name), outputType));
}

// The report line of converting /c/NAME to the type (OutputType); aspect: a PNG
// stretched to 4:3. A malloc'd string.
extern "C" EMSCRIPTEN_KEEPALIVE char* qel_web_convert(const char* name, int type, int aspect) {
    std::string leaf = name;
    if (std::string problem = ready(); !problem.empty()) return copied("failed\t" + leaf + "\t\t" + problem + "\n");
    batch::Job job;
    job.source = std::string(kSources) + "/" + leaf;
    batch::ConvertSettings settings;
    settings.outputType = static_cast<int16_t>(type);
    settings.aspect = aspect != 0;
    if (type == OutputType::Png) {
        job.output = std::string(kOut) + "/" + OutputFileName(leaf, OutputType::Png);
    } else {
        job.output = std::string(kOut) + "/";
        settings.outDos = "D:\\";
    }
    batch::Result result = batch::convertFile(job, settings);
    return copied(batch::reportLine(leaf, result));
}
