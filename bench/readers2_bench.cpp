// SPDX-License-Identifier: MIT
// How long a full picture of the planar, text, palette and drawing types takes to show,
// from the file to video memory, through ShowPicture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shell/state.h"

namespace {

// A folder of one file each, mounted as D: for the run.
struct Pictures {
    // The host folder's path, without a closing slash: write adds one, and mountDrive and the
    // destructor take it as it is.
    std::string dir;
    Pictures() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // six X's in place.
        char pattern[] = "/tmp/qel-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::vector<uint8_t> vid(32 + 4 * 768 * 128);
        vid[8] = 0x00, vid[9] = 0x04, vid[10] = 0x00, vid[11] = 0x03, vid[12] = 4;  // 1024 x 768, 4 planes
        for (size_t i = 32; i < vid.size(); ++i) vid[i] = uint8_t(i * 37);
        write("WIDE.VID", vid);
        std::vector<uint8_t> pcs(112000);
        for (size_t i = 0; i < pcs.size(); ++i) pcs[i] = uint8_t(i * 13);
        write("DUMP.PCS", pcs);
        std::vector<uint8_t> bld = {0xFD, 0, 0xA0, 0, 0, 0x00, 0xFA};
        bld.resize(7 + 64000, 5);
        write("PIC.BLD", bld);
        std::vector<uint8_t> plt(7 + 768, 30);
        write("PIC.PLT", plt);
        write("SCREEN.PIX", std::vector<uint8_t>(4000, 0x41));
        // A first record of zeros, then 1000 more; the first of those, i = 0, reads
        // -150,-100,100,80,-15.
        std::string alb = "0,0,0,0,0\r\n";
        for (int i = 0; i < 1000; ++i)
            alb += std::to_string(i % 300 - 150) + "," + std::to_string(i % 200 - 100) + ",100,80," +
                   std::to_string(i % 31 - 15) + "\r\n";
        write("DRAW.ALB", std::vector<uint8_t>(alb.begin(), alb.end()));
    }
    ~Pictures() { std::system(("rm -rf '" + dir + "'").c_str()); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before any benchmark opens it.
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// The static set is written on the first call and shared by the five cases, so making the files is
// never timed. The resets come before the loop: a pass starts with whatever the one before it left
// on the screen.
void ShowFile(benchmark::State& run, const char* name) {
    static Pictures pictures;
    pc::resetMachine();
    pc::resetDos();
    ResetState();
    // Set after ResetState, so that the reset cannot overwrite it.
    state.drawScale = 1;
    pc::mountDrive('D', pictures.dir);
    std::string dosName = std::string("D:\\") + name;
    try {
        for (auto _ : run) {
            ShowPicture(dosName);
            benchmark::DoNotOptimize(pc::peek(pc::kVgaSegment, 1));
        }
    } catch (const pc::ProgramEnd& end) {
        // A ProgramEnd thrown while showing marks this case as failed with its message, and the
        // remaining cases still run.
        run.SkipWithError(end.message.c_str());
    }
}
BENCHMARK_CAPTURE(ShowFile, Vid1024x768, "WIDE.VID")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowFile, Pcs, "DUMP.PCS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowFile, BldWithPlt, "PIC.BLD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowFile, Pix, "SCREEN.PIX")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowFile, Alb1000Records, "DRAW.ALB")->Unit(benchmark::kMillisecond);

}  // namespace
