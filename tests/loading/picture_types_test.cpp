// SPDX-License-Identifier: MIT
#include "loading/picture_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/qel_run.h"

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return lower;
}

// Every row reaches each thing made from the table: the dispatcher finds its reader under
// each of its extensions, the mask lists it exactly when the row says so, the MIME XML,
// the desktop's list and the completions name it, and a fuzz target reads it.
TEST(PictureTypes, EveryRowReachesWhatIsMadeFromTheTable) {
    const std::string xml = MimeXml();
    const std::string mimeTypes = MimeTypeList();
    const std::string completions = "|" + CompletionPattern(true) + "|";
    const std::vector<std::string> masked = MaskedExtensions();
    // The fuzz targets' types: the words of the line "foreach(type V00 V01 ...)".
    const std::string fuzzList =
        testing_support::ReadHostFile(std::string(QEL_SOURCE_DIR) + "/tests/fuzz/CMakeLists.txt");
    const size_t fuzzAt = fuzzList.find("foreach(type ");
    ASSERT_NE(fuzzAt, std::string::npos);
    const std::string fuzzTargets = " " + fuzzList.substr(fuzzAt + 13, fuzzList.find(')', fuzzAt) - fuzzAt - 13) + " ";
    for (const PictureType& type : PictureTypes()) {
        SCOPED_TRACE(std::string(type.mimeType));
        ASSERT_NE(type.read, nullptr);
        ASSERT_FALSE(type.extensions[0].empty());
        std::string described = "<mime-type type=\"" + std::string(type.mimeType) + "\">";
        if (!type.mimeComment.empty()) {
            EXPECT_NE(xml.find(described), std::string::npos);
            EXPECT_NE(mimeTypes.find(std::string(type.mimeType) + ";"), std::string::npos);
        } else {
            EXPECT_EQ(xml.find(described), std::string::npos) << "the desktop describes it";
        }
        // The desktop's magic starts with what the thumbnailer checks.
        if (!type.magic.empty()) {
            EXPECT_TRUE(type.magic.starts_with(type.mark));
        }
        for (std::string_view extension : type.extensions) {
            if (extension.empty()) continue;
            std::string name(extension.substr(1));
            EXPECT_EQ(FindPictureType(extension), &type) << name;
            if (extension.size() > 4) {
                EXPECT_EQ(FindPictureType(extension.substr(0, 4)), &type) << name;
            }
            EXPECT_EQ(std::count(masked.begin(), masked.end(), name), type.masked ? 1 : 0) << name;
            EXPECT_NE(completions.find("|" + Lower(name) + "|"), std::string::npos) << name;
            EXPECT_NE(completions.find("|" + name + "|"), std::string::npos) << name;
            if (!type.mimeComment.empty()) {
                std::string weight = type.globWeight == 50 ? "" : " weight=\"" + std::to_string(type.globWeight) + "\"";
                EXPECT_NE(xml.find("<glob pattern=\"*." + Lower(name) + "\"" + weight + "/>"), std::string::npos)
                    << name;
            }
        }
        EXPECT_NE(fuzzTargets.find(" " + std::string(type.extensions[0].substr(1)) + " "), std::string::npos)
            << "no fuzz target reads " << type.extensions[0];
    }
    EXPECT_EQ(FindPictureType(".TXT"), nullptr);
    EXPECT_EQ(FindPictureType(".V05"), nullptr);
}

}  // namespace
