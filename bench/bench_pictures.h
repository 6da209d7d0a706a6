// SPDX-License-Identifier: MIT
// A host folder of the pictures a benchmark shows, removed at the end, and the machine
// and program started afresh with it as drive D:.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"

// The busy pattern the benchmarks' pictures are made of.
inline uint8_t BenchPattern(int x, int y) { return uint8_t((x * 7) ^ (y * 3) ^ (x * y >> 5)); }

// Rows of 480 lines, `lineBytes` bytes each, run-length coded as PCX codes them: runs of
// four where the pattern gives them, single bytes elsewhere.
inline void AppendPcxRows(std::vector<uint8_t>& file, int lineBytes) {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < lineBytes;) {
            uint8_t v = BenchPattern(x / 4, y);
            if (x % 8 == 0 && x + 4 <= lineBytes) {
                file.insert(file.end(), {uint8_t(0xC4), v});
                x += 4;
            } else {
                if (v > 191) file.push_back(0xC1);
                file.push_back(v);
                ++x;
            }
        }
    }
}

class BenchPictures {
public:
    BenchPictures() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~BenchPictures() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    BenchPictures(const BenchPictures&) = delete;
    BenchPictures& operator=(const BenchPictures&) = delete;

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(root_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A machine just switched on, a program just started, the folder as D:.
    void Mount() const {
        bench::SwitchOnAnew();
        pc::mountDrive('D', root_.string());
        ResetState();
        InitialiseState();
    }

private:
    std::filesystem::path root_;
};

// ShowPicture of D:\name on every iteration; a run that ends the program is an error.
inline void ShowRepeatedly(benchmark::State& run, const BenchPictures& pictures, const std::string& name) {
    pictures.Mount();
    std::string dosName = "D:\\" + name;
    try {
        for (auto _ : run) {
            ShowOutcome shown = ShowPicture(dosName);
            benchmark::DoNotOptimize(pc::peek(pc::kVgaSegment, 1));
            // A picture refused would time the refusal.
            if (shown.failed() || shown.how == Shown::Refused) {
                run.SkipWithError(state.statusText.c_str());
                break;
            }
        }
    } catch (const pc::ProgramEnd& end) {
        run.SkipWithError(end.message.c_str());
    }
}
