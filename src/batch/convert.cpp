// SPDX-License-Identifier: MIT
#include "batch/convert.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "batch/batch_frontend.h"
#include "batch/png_export.h"
#include "batch/work_folder.h"
#include "loading/animation.h"
#include "loading/quantiser.h"
#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "saving/save_picture.h"
#include "state/error_handler.h"
#include "browser/startup.h"
#include "state/state.h"

namespace batch {
namespace {

// Any error ends the file's conversion: a file access error, which the browser reports
// and steps over, would leave a missing or partial result reported as saved.
void failOnError(int code) {
    state.lastError = static_cast<int16_t>(code);
    // A picture that cannot be read fails with the words the browser shows for it.
    if (WorkingOnUserFile()) throw FileFailure{code, {}};
    pc::endProgram(1, "error " + std::to_string(code) + " (" + pc::errorDescription(code) + ")");
}

std::string folder;
int folderSlot = -1;
pid_t folderOwner = 0;  // a worker forked after its parent made one has none of its own

std::string leafOf(const std::string& path, char separator) {
    size_t at = path.rfind(separator);
    return at == std::string::npos ? path : path.substr(at + 1);
}

void writePng(const Job& job, const ConvertSettings& settings, Result& result) {
    pc::Frame frame;
    pc::captureFrame(frame, false);
    const PictureState& pic = state.picture;
    IndexedImage image;
    // The picture's rectangle is in the drawing's coordinates, y pointing up: an odd
    // leftover of a centred picture would otherwise put the crop a row off.
    int top = frame.text ? pic.minY : frame.height - 1 - pic.maxY;
    int bottom = frame.text ? pic.maxY : frame.height - 1 - pic.minY;
    // Mostly the screen's rows as they are; else its pixels, cropped and packed.
    std::vector<std::vector<uint8_t>> rows;
    std::string error;
    if (!settings.aspect && packedPicture(frame, pic.minX, top, pic.maxX, bottom, image, rows)) {
        error = pc::writePackedPng(image, rows, job.output);
    } else {
        pc::captureFrame(frame);
        if (!pictureImage(frame, pic.minX, top, pic.maxX, bottom, image)) {
            result.message = "the picture lies outside the screen";
            return;
        }
        if (settings.aspect) {
            // A text screen is as wide as its cells draw it: the image is the whole screen.
            int width = frame.text ? image.width : frame.width, height = frame.text ? image.height : frame.height;
            image = stretchToFourThirds(image, width, height);
        }
        error = pc::writeIndexedPng(image, job.output);
    }
    if (!error.empty()) {
        result.message = "cannot write " + job.output + ": " + error;
        return;
    }
    result.output = job.output;
}

// The program saves as the browser's S does, under the picture's own DOS name (with
// --out, the same file name in the other directory), and the file takes the host name
// the plan gave it, after the source's: a DOS name would lose what tells two long names
// apart. What the program says of the file names it so.
void saveThroughProgram(const Job& job, const std::string& dosSource, const ConvertSettings& settings, time_t started,
                        Result& result) {
    const std::string& outDos = job.outDos.empty() ? settings.outDos : job.outDos;
    std::string name = outDos.empty() ? dosSource : outDos + leafOf(dosSource, '\\');
    const std::string dosResult = OutputFileName(name, settings.outputType);
    pc::writeUnderHostName(dosResult, job.output);
    SaveOutcome saved = SavePicture(name, settings.outputType);
    pc::closeAllFiles();
    pc::writeUnderHostName({}, {});
    // A save refused for what the picture holds, or one its output could not take, says
    // why, as on the browser's status line.
    if (saved.how != Saved::File) {
        result.message = state.statusText;
        if (size_t at = result.message.find(dosResult); at != std::string::npos) {
            result.message.replace(at, dosResult.size(), job.output);
        }
        return;
    }
    struct stat written;
    if (pc::statWritten(job.output, written) != 0) {
        result.message = "no file was written (" + job.output + ")";
    } else if (written.st_mtime < started) {
        result.message = "the file " + job.output + " was left as it was";
    } else {
        result.output = job.output;
    }
}

// The work folder, made when the program first writes a temporary file: most
// conversions write none, and a folder made and removed is a good part of a small one's
// time. The process number lets the driver find the folder when this process could not
// remove it; the list lets a signal remove it.
std::string makeWorkFolder() {
    if (!folder.empty()) return folder;
    std::string pattern = workFolderParent() + "/qel-batch-" + std::to_string(getpid()) + "-XXXXXX";
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    sigprocmask(SIG_BLOCK, &ending, &old);
    bool made = mkdtemp(pattern.data()) != nullptr;
    if (made) folderSlot = pc::keepForRemoval(pattern, true);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (made) {
        folder = pattern;
        folderOwner = getpid();
    }
    return folder;
}

}  // namespace

std::string prepareConverter() {
    // The colour quantiser's threads wait for work by spinning: beside the other workers
    // they would take the cores -j leaves to others. One thread a worker; one thread
    // alone loses little, as the wait of the others costs more than their work gains.
    SetQuantiserThreads(1);
    if (folderOwner != getpid()) {
        folder.clear();
        folderSlot = -1;
    }
    std::string parent = workFolderParent();
    if (access(parent.c_str(), W_OK | X_OK) != 0) return "cannot make a temporary folder in " + parent;
    pc::setTempFolderMaker(makeWorkFolder);
    return {};
}

void finishConverter() {
    if (folder.empty()) return;
    pc::forgetRemoval(folderSlot);
    folderSlot = -1;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
    folder.clear();
}

namespace {

Result convertTimed(const Job& job, const ConvertSettings& settings) {
    Result result;
    if (!job.problem.empty()) {
        result.message = job.problem;
        return result;
    }
    // Every file starts from a machine just switched on and a program just started, so
    // that no result depends on the files converted before it. The disks stay those of
    // the run: a made-up short name names the file the run's plan gave it to.
    BatchFrontend frontend;
    pc::Machine machine(pc::DisksOf{pc::currentMachine()});
    pc::MachineScope onMachine(machine);
    pc::FrontendScope onFrontend(frontend);
    ResetState();
    pc::setErrorHandler(failOnError);
    InitialiseState();
    state.paletteFile = settings.paletteDos;
    state.givenType = settings.type;
    state.pageWanted = job.page;
    const time_t started = time(nullptr);
    // Host names become DOS names here, in the workers: finding a made-up short name
    // reads the file's directory.
    std::string dosSource = pc::dosPathFromHere(job.source);
    if (dosSource.find('\\') == std::string::npos) {
        struct stat st;
        result.message = stat(job.source.c_str(), &st) != 0 && errno == ENOENT ? "file not found" : "has no DOS name";
        return result;
    }
    try {
        ShowOutcome shown = ShowPicture(dosSource);
        // A later frame of an animation: played there, as a view would, without the waits.
        for (int frame = 1; frame < job.frame && !shown.failed(); ++frame) {
            if (shown.animation && shown.animation->step()) continue;
            ShowOutcome ended = shown.animation ? shown.animation->ended() : ShowOutcome{};
            shown = {Shown::Refused, ended.message.value_or("frame" + pc::numberText(job.frame) + " is not there")};
        }
        std::string note = shown.message.value_or(std::string());
        if (shown.failed()) {
            result.message = note;
        } else if (shown.how == Shown::Refused || state.picture.maxX < 0) {
            result.message = NotShownText(dosSource, shown);
        } else {
            if (settings.outputType == OutputType::Png) {
                writePng(job, settings, result);
            } else {
                saveThroughProgram(job, dosSource, settings, started, result);
            }
            if (!result.output.empty()) {
                const PictureState& pic = state.picture;
                result.mode = pic.screenMode;
                result.width = static_cast<int16_t>(pic.maxX - pic.minX + 1);
                result.height = static_cast<int16_t>(pic.maxY - pic.minY + 1);
                result.colours = static_cast<int16_t>(pic.maxColour + 1);
                // A reader's note tells how the picture was shown, not a fault.
                result.status = shown.how == Shown::WithWarning ? Status::Warned : Status::Saved;
                result.message = note.empty() || job.renamed.empty() ? note + job.renamed : note + "; " + job.renamed;
            }
        }
    } catch (const pc::ProgramEnd& end) {
        result = Result{Status::Failed, {}, end.message.empty() ? "the conversion ended early" : end.message};
    } catch (const std::exception& e) {
        result = Result{Status::Failed, {}, e.what()};
    }
    // Whatever a failed conversion was writing is dropped, with the machine; the old
    // file stays.
    return result;
}

}  // namespace

Result convertFile(const Job& job, const ConvertSettings& settings) {
    const auto began = std::chrono::steady_clock::now();
    Result result = convertTimed(job, settings);
    auto taken = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    result.microseconds = static_cast<uint32_t>(std::min<int64_t>(taken.count(), UINT32_MAX));
    return result;
}

}  // namespace batch
