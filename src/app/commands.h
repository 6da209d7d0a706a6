// SPDX-License-Identifier: MIT
// Every command of qel and its options, in the one table that reads its command line:
// the help, the manual page and the completions are checked against it.
#pragma once

#include <cstddef>

#include "app/browser_options.h"
#include "app/print/print.h"
#include "app/sheet/sheet.h"
#include "app/thumbnail/thumbnail.h"
#include "batch/batch.h"
#include "batch/summary.h"
#include "platform/command_line.h"

namespace app {

// Their places in kCommands. Of two asked for, the earlier runs, and refuses the other.
enum CommandPlace : size_t {
    kBatchCommand,
    kThumbnailCommand,
    kPrintCommand,
    kSummaryCommand,
    kSheetCommand,
    kGalleryCommand,
    kBrowserCommand
};

inline constexpr pc::Command kCommands[] = {
    {"save", batch::kOptions},           {"thumbnail", thumbnail::kOptions}, {"print", print::kOptions},
    {"summary", batch::kSummaryOptions}, {"sheet", sheet::kOptions},         {"gallery", sheet::kOptions},
    {nullptr, kBrowserOptions},
};

}  // namespace app
