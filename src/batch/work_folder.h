// SPDX-License-Identifier: MIT
// Where a batch makes the private folders of its conversions.
#pragma once

#include <string>

namespace batch {

// The folder that holds the work folders (qel-batch-PID-XXXXXX): the one set, else
// $TMPDIR, else /tmp.
std::string workFolderParent();
void setWorkFolderParent(const std::string& dir);
// Why dir may not hold the work folders (it must be private to the user, as the
// program's temporary folder); empty when it may.
std::string workFolderProblem(const std::string& dir);

}  // namespace batch
