// SPDX-License-Identifier: MIT
// Batch conversion: qel --save TYPE FILE... converts pictures without a screen, each in
// a headless PC of a worker process, as the browser's S would save them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace batch {

// The options of --save. Its help answers wherever it stands, even as the type.
inline constexpr pc::KnownOption kOptions[] = {
    {"help", 0, false, true},           {"aspect", 0, false, false},
    {"null", '0', false, false},        {"unique", 0, false, false},
    {"quiet", 'q', false, false},       {"verbose", 'v', false, false},
    {"save", 0, true, false},           {"out", 0, true, false},
    {"jobs", 'j', true, false},         {"tmp", 0, true, false},
    {"files-from", 0, true, false},     {"report", 0, true, false},
    {"palette", 0, true, false},        {"type", 0, true, false},
    {"page", 0, true, false},           {"all-pages", 0, false, false},
    {"report-format", 0, true, false},  {"shard", 0, true, false},
    {"skip-existing", 0, false, false}, {"retry-from", 0, true, false},
    {"keep-folders", 0, false, false},  {"base", 0, true, false},
    {"frames", 0, false, false},
};

// The page number of --page: 1 to the most pages a file of pages holds; nothing for any
// other text. The error text of one that is not.
std::optional<int16_t> pageNumber(const std::string& text);
std::string pageNumberError(const std::string& text);

// Runs the batch its command line asks for; the exit status: 0 when every file was
// saved or skipped, 1 when one was not, 2 for a bad command line, 4 when the run itself
// could not complete.
int runBatch(const std::vector<pc::CommandLineItem>& items);

}  // namespace batch
