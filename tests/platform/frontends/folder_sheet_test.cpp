// SPDX-License-Identifier: MIT
#include "platform/frontends/common/folder_sheet.h"

#include <gtest/gtest.h>

namespace {

// The sheet goes into the folder that holds the one listed; a root holds its own.
TEST(FolderSheet, TheFolderListedAndTheOneThatHoldsIt) {
    const struct {
        const char* listing;
        const char* folder;
        const char* holder;
    } cases[] = {
        {"C:\\PICS\\OLD\\*.*", "C:\\PICS\\OLD", "C:\\PICS"},
        {"C:\\PICS\\*.*", "C:\\PICS", "C:\\"},
        {"D:\\*.*", "D:\\", "D:\\"},
    };
    for (const auto& c : cases) {
        std::string folder, holder;
        ASSERT_TRUE(pc::sheetFolders(c.listing, folder, holder)) << c.listing;
        EXPECT_EQ(folder, c.folder) << c.listing;
        EXPECT_EQ(holder, c.holder) << c.listing;
    }
    std::string folder, holder;
    for (const char* none : {"", "*.*", "PICS\\*.*"}) EXPECT_FALSE(pc::sheetFolders(none, folder, holder)) << none;
}

}  // namespace
