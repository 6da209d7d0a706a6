// SPDX-License-Identifier: MIT
// Batch conversion: qel --save TYPE FILE... converts pictures without a screen, each in
// a headless PC of a worker process, as the browser's S would save them.
#pragma once

namespace batch {

// The command line asks for a batch: --save stands among its options.
bool isBatchCommand(int argc, char** argv);
// Runs it; the exit status: 0 when every file was saved, 1 when one was not, 2 for a
// bad command line.
int runBatch(int argc, char** argv);

}  // namespace batch
