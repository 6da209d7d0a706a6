// SPDX-License-Identifier: MIT
// How long the DOS layer takes over a large folder of colliding long names: the listing
// the browser asks for, opening a name it showed, and looking for a name it never showed
// (which names the whole folder).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_machine.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

// A folder of n files "picture number i.v13" mounted as D:, the temporary folder beside it.
class Folder {
public:
    explicit Folder(int n) {
        char pattern[] = "/tmp/qel-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        mkdir((root_ + "/d").c_str(), 0755);
        mkdir((root_ + "/tmp").c_str(), 0700);
        for (int i = 0; i < n; ++i) {
            std::string name = root_ + "/d/picture number " + std::to_string(i) + ".v13";
            if (FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
        }
        bench::SwitchOnAnew();
        pc::mountDrive('D', root_ + "/d");
        pc::setTempFolder(root_ + "/tmp");
    }
    ~Folder() {
        bench::SwitchOnAnew();
        nftw(
            root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string root_;
};

void ListFolder(benchmark::State& run) {
    Folder folder(static_cast<int>(run.range(0)));
    for (auto _ : run) pc::runCommand("DIR D:\\*.* > C:\\TMP\\QEL-TMP.$$$");
    run.SetItemsProcessed(run.iterations() * run.range(0));
}
BENCHMARK(ListFolder)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void OpenAShownName(benchmark::State& run) {
    Folder folder(static_cast<int>(run.range(0)));
    pc::runCommand("DIR D:\\*.* > C:\\TMP\\QEL-TMP.$$$");
    for (auto _ : run) pc::closeFile(pc::openInput("D:\\PICTU~50.V13"));
}
BENCHMARK(OpenAShownName)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

void CreateAFreshName(benchmark::State& run) {
    Folder folder(static_cast<int>(run.range(0)));
    pc::runCommand("DIR D:\\*.* > C:\\TMP\\QEL-TMP.$$$");
    int i = 0;
    for (auto _ : run) {
        std::string name = "D:\\NEW" + std::to_string(i++) + ".V13";
        pc::closeFile(pc::openOutput(name));
    }
}
BENCHMARK(CreateAFreshName)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
