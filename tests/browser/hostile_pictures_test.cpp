// SPDX-License-Identifier: MIT
// A folder of pictures no tool made: random bytes, empty files, headers of nothing but
// their largest values, and real pictures cut short, under every extension the browser
// shows. Enter on each in one browser run: every picture ends, and the browser with it
// only at ESC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"
#include "base/text.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/keys.h"
#include "support/qel_run.h"

namespace {

using namespace testing_support::keys;

// The samples the build made, beside the binary: one real picture of each type to cut.
std::string SamplesFolder() {
    const char* binary = std::getenv("QEL_BINARY");
    std::string path = binary != nullptr ? binary : "";
    return path.substr(0, path.rfind('/') + 1) + "samples";
}

const std::map<std::string, std::string> kSamples = {
    {"V00", "TEXT.V00"},  {"V01", "RINGS.V01"},  {"V02", "RINGS.V02"}, {"V11", "RINGS.V11"},    {"V13", "RINGS.V13"},
    {"BLD", "RAMPS.BLD"}, {"PIX", "CHART.PIX"},  {"SCN", "CARD.SCN"},  {"BMP", "PLASMA8.BMP"},  {"ALB", "SHAPES.ALB"},
    {"PCS", "CARD.PCS"},  {"PCX", "CARD.PCX"},   {"VID", "CARD.VID"},  {"RGB", "SPECTRUM.RGB"}, {"PNG", "SUNSET.PNG"},
    {"GIF", "CARD.GIF"},  {"JPG", "MOSAIC.JPG"},
};

// Hands over queued keys one a poll; with none queued, asks the test what comes next.
class ScriptedFrontend : public pc::QuietFrontend {
public:
    std::deque<pc::Key> queue;
    std::function<void()> next;

    void poll(pc::PollKind kind) override {
        if (kind == pc::PollKind::Busy || pc::keyWaiting()) return;
        if (queue.empty()) next();
        if (queue.empty()) return QuietFrontend::poll(kind);
        pc::pushKey(queue.front());
        queue.pop_front();
    }
};

TEST(HostilePictures, EnterOnEachEndsItsPictureAndTheBrowserGoesOn) {
    testing_support::FreshMachine machine;
    ResetState();
    testing_support::DosTree tree;

    std::mt19937 random(20261225);
    std::vector<std::string> names;
    auto add = [&](const std::string& name, const std::string& bytes) {
        tree.AddFile("PICS/" + name, bytes);
        names.push_back(name);
    };
    for (const auto& [extension, sample] : kSamples) {
        std::string noise(1500, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        add("NOISE." + extension, noise);
        add("EMPTY." + extension, "");
        add("ALLFF." + extension, std::string(600, '\xFF'));  // every field at its largest
        add("ALL7F." + extension, std::string(600, '\x7F'));  // the largest signed ones
        std::string whole = testing_support::ReadHostFile(SamplesFolder() + "/" + sample);
        ASSERT_GT(whole.size(), 20u) << sample << " (the build's samples are needed)";
        add("CUTHALF." + extension, whole.substr(0, whole.size() / 2));
        add("CUT10." + extension, whole.substr(0, 10));
    }
    // Types without a sample: the same bytes, a mark with nothing after it, and the hostile
    // Targa files of Debian's gdk-pixbuf tests where they are installed.
    for (const std::string extension : {"TGA", "MSP"}) {
        std::string noise(1500, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        add("NOISE." + extension, noise);
        add("EMPTY." + extension, "");
        add("ALLFF." + extension, std::string(600, '\xFF'));
        add("ALL7F." + extension, std::string(600, '\x7F'));
    }
    add("MARK1.MSP", "DanM" + std::string(28, '\xFF'));
    add("MARK2.MSP", "LinS" + std::string(40, '\x7F'));
    const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/";
    int gdkFiles = 0;
    for (const std::string folder : {"fail", "reftests", "randomly-modified"}) {
        for (const std::string& name : testing_support::HostFolderNames(gdk + folder)) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".tga") continue;
            add("GDK" + std::to_string(++gdkFiles) + ".TGA", testing_support::ReadHostFile(gdk + folder + "/" + name));
        }
    }

    ScriptedFrontend front;
    std::string pending;  // the name Enter was given for, until its view is over
    size_t next = 0;
    bool maskOff = false;
    std::map<std::string, std::string> status;  // each name's status line after its view
    std::map<std::string, bool> waited;         // a view that waited for a key: it showed
    front.next = [&] {
        // The view is over once the browser has taken the name as the last picture's.
        if (!pending.empty() && state.pictureName != pending) {
            waited[pending] = true;
            front.queue.push_back(kEnter);  // ends the view, or answers a reader's prompt
            return;
        }
        if (!pending.empty()) {
            status[pending] = state.statusText;
            pending.clear();
        }
        if (!maskOff) {  // PNG, GIF and JPEG are listed without the mask
            maskOff = true;
            front.queue.push_back({'M', 0});
            return;
        }
        if (next == names.size()) {
            front.queue.push_back(kEscape);
            return;
        }
        const FileList& list = state.fileList;
        int index = -1;
        for (int i = 0; i <= list.lastIndex; ++i) {
            if (TrimRight(list.entryName[i]) == names[next]) index = i;
        }
        if (index < 0) {
            ADD_FAILURE() << names[next] << " is not listed";
            ++next;
            front.queue.push_back(kHome);
            return;
        }
        front.queue.push_back(kHome);
        for (int i = 0; i < index; ++i) front.queue.push_back(kDown);
        front.queue.push_back(kEnter);
        pending = names[next++];
    };

    pc::setTempFolder(tree.tempFolder());
    pc::setCommandTail(tree.Dos("PICS") + "\\");
    pc::setFrontend(&front);
    int endStatus = 0;
    std::string endMessage;
    try {
        ProgramMain();
    } catch (const pc::ProgramEnd& end) {
        endStatus = end.status;
        endMessage = end.message;
    }
    pc::setFrontend(nullptr);
    pc::setErrorHandler(nullptr);
    pc::closeAllFiles();

    EXPECT_EQ(endStatus, 0) << endMessage;
    EXPECT_EQ(next, names.size());
    // A picture that could not be read says so with its name and goes straight back to
    // the list; one that showed (perhaps with a reader's warning) waited for its key.
    int failures = 0;
    for (const std::string& name : names) {
        ASSERT_TRUE(status.count(name)) << name << " was never viewed";
        if (!waited[name]) {
            ++failures;
            EXPECT_EQ(status[name].rfind(name + ": ", 0), 0u) << name << ": " << status[name];
        }
    }
    // Foreign bytes under .BMP and .PCX are refused by their decoders' own words ("Not a
    // BMP file"), as the modern types are; the rest of the damage still fails by name.
    EXPECT_GE(failures, 40);
    // Viewing wrote nothing beside the pictures.
    EXPECT_EQ(testing_support::HostFolderNames(tree.hostRoot() + "/PICS").size(), names.size());
}

}  // namespace
