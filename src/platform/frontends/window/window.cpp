// SPDX-License-Identifier: MIT
// The window front-end: the PC's screen in an SDL window, the host keyboard as BIOS
// keys, the beep as a tone. The key mapping and the window arithmetic are pure pieces
// (window_keys, window_layout); this file is the SDL plumbing.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/frontends/common/frontends.h"
#include "platform/frontends/common/host_clock.h"
#include "platform/frontends/common/idle_wait.h"
#include "platform/frontends/common/picture_scaler.h"
#include "platform/frontends/common/folder_sheet.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/frontends/window/window_keys.h"
#include "platform/frontends/window/window_layout.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"

namespace pc {
namespace {

using window::Rect;

// Calls back f for each character of a UTF-8 text; broken sequences are skipped.
template <typename F>
void forEachCharacter(std::string_view text, F f) {
    while (!text.empty()) {
        char32_t c;
        if (takeUtf8(text, c)) {
            f(c);
        } else {
            text.remove_prefix(1);
        }
    }
}

std::string audioDrivers();

class WindowFrontend final : public Frontend {
public:
    // windowed: the size the window takes when it leaves full screen.
    WindowFrontend(SDL_Window* window, WindowScale scale, Rect windowed)
        : window_(window),
          windowedWidth_(windowed.width),
          windowedHeight_(windowed.height),
          scale_(scale),
          start_(monotonicSeconds()) {
        SDL_StartTextInput();
    }

    ~WindowFrontend() override {
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
        if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    void poll(PollKind kind) override {
        double now = monotonicSeconds();
        // Busy polls come between working steps, perhaps thousands a second.
        if (kind == PollKind::Busy && now - lastPump_ < kBusyInterval) return;
        lastPump_ = now;
        if (kind == PollKind::Idle) {
            // The wait takes whatever input is there first: one trip to the display.
            refresh();
            if (!machine().keyWaiting()) waitForEvent(waitLimit(idleWait_.milliseconds(frame_, hostLocalSeconds())));
            return;
        }
        pump();
        refresh();
        if (kind == PollKind::Blocking) {
            while (!machine().keyWaiting()) {
                waitForEvent(waitLimit(kBlockingSliceMs));
                refresh();
            }
        }
    }

    void beep() override {
        if (!audioTried_) openAudio();
        if (audio_ == 0) return;
        // A tone that is still waiting to be played is enough: beeps do not pile up.
        if (SDL_GetQueuedAudioSize(audio_) > tone_.size() * sizeof(int16_t) / 2) return;
        if (SDL_QueueAudio(audio_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof(int16_t))) != 0) return;
        SDL_PauseAudioDevice(audio_, 0);
        audioPlaying_ = true;
        audioUntil_ = monotonicSeconds() + kToneSeconds + kAudioTail;
    }

    void pause(double seconds) override {
        if (!(seconds > 0)) seconds = 0;  // also NaN
        double end = monotonicSeconds() + std::min(seconds, 1e6);
        pump();
        refresh();
        while (!machine().keyWaiting()) {
            double now = monotonicSeconds();
            if (now >= end) break;
            waitForEvent(std::min(waitLimit(kBlockingSliceMs), millisecondsUntil(end, now)));
            refresh();
        }
    }

    double localSeconds() override { return hostLocalSeconds(); }

    void finish(int) override {
        lastRefresh_ = -kNever;
        refresh();
    }

private:
    static constexpr double kBusyInterval = 0.004;
    static constexpr double kFrameInterval = 1.0 / 60;
    // A key, a window event or a due blink ends the wait at once; the slice only bounds
    // how long the program goes without a look at the window.
    static constexpr int kBlockingSliceMs = 1000;
    static constexpr int kPumpLimit = 512;  // events a pump takes, so a flood cannot hold it
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    static constexpr double kNoticeSeconds = 3;
    static constexpr int kToneHz = 800;
    static constexpr double kToneSeconds = 0.2;
    // After the tone, the device is paused again (so an idle program wakes no audio
    // thread), once what the queue handed on has had time to play.
    static constexpr double kAudioTail = 0.25;

    // ---- input ----

    void pump() {
        SDL_Event event;
        for (int i = 0; i < kPumpLimit && SDL_PollEvent(&event) == 1; ++i) handle(event);
    }

    // Returns at the first event (and takes the others that came with it) or after
    // the timeout.
    void waitForEvent(int timeoutMs) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, std::max(timeoutMs, 1)) != 1) return;
        handle(event);
        pump();
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: endProgram(0);
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) endProgram(0);
                windowChanged_ = true;
                break;
            case SDL_KEYDOWN: keyDown(event.key); break;
            case SDL_KEYUP: dropText_ = false; break;
            case SDL_TEXTINPUT:
                if (dropText_) {
                    dropText_ = false;
                    break;
                }
                forEachCharacter(event.text.text, [this](char32_t c) {
                    if (auto key = window::biosKeyOfText(c)) machine().pushKey(*key);
                });
                break;
            default: break;
        }
    }

    void keyDown(const SDL_KeyboardEvent& key) {
        dropText_ = false;
        SDL_Keycode code = key.keysym.sym;
        Uint16 mod = key.keysym.mod;
        if (window::isScreenshotKey(code, mod)) {
            dropText_ = true;
            if (key.repeat == 0) takeScreenshot();
            return;
        }
        if (window::isSheetKey(code, mod)) {
            dropText_ = true;
            if (key.repeat == 0) showNotice(startFolderSheet(hostLocalSeconds()));
            return;
        }
        if (window::isFullScreenToggle(code, mod)) {
            dropText_ = true;
            if (key.repeat == 0) toggleFullScreen();
            return;
        }
        if (!window::keyDownSpeaks(code, mod)) return;
        // SDL may send the same press again as text (Alt+X as "x"): that is not a key.
        dropText_ = true;
        if (auto bios = window::biosKeyOf(code, mod)) machine().pushKey(*bios);
    }

    void toggleFullScreen() {
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
            SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            // Not every window manager (nor the lack of one) gives the old size back.
            if (windowedWidth_ > 0 && windowedHeight_ > 0) {
                SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
                SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
        windowChanged_ = true;
    }

    // How long a wait may last: less when the blink or a held-back frame is due.
    int waitLimit(int limitMs) const {
        double now = monotonicSeconds();
        int limit = limitMs;
        if (haveFrame_ && window::blinks(frame_)) {
            double t = now - start_;
            double next = (std::floor(t / window::kCursorHalfPeriod) + 1) * window::kCursorHalfPeriod;
            limit = std::min(limit, millisecondsUntil(start_ + next, now));
        }
        if (captureOwed_) limit = std::min(limit, millisecondsUntil(lastRefresh_ + kFrameInterval, now));
        if (audioPlaying_) limit = std::min(limit, millisecondsUntil(audioUntil_, now));
        if (!notice_.empty()) limit = std::min(limit, millisecondsUntil(noticeUntil_, now));
        return std::max(limit, 1);
    }

    // ---- output ----

    // Takes the screen at most 60 times a second and shows what changed of it or of its
    // blink, or all of it when the window needs drawing again.
    void refresh() {
        if (std::string told = finishedFolderSheet(); !told.empty()) showNotice(told);
        double now = monotonicSeconds();
        if (audioPlaying_ && now >= audioUntil_ && SDL_GetQueuedAudioSize(audio_) == 0) {
            SDL_PauseAudioDevice(audio_, 1);
            audioPlaying_ = false;
        }
        if (!notice_.empty() && now >= noticeUntil_) {
            notice_.clear();
            windowChanged_ = true;
        }
        if (now - lastRefresh_ < kFrameInterval) {
            captureOwed_ = true;
            if (windowChanged_) drawAll();
            return;
        }
        lastRefresh_ = now;
        captureOwed_ = false;
        machine().captureFrame(next_);
        if (!haveFrame_ || !(next_ == frame_)) {
            std::swap(frame_, next_);
            haveFrame_ = true;
            imageChanged_ = true;
            showTitle();
        }
        int phase = blinkPhase(now);
        if (imageChanged_ || phase != shownPhase_) {
            std::swap(pixels_, shownPixels_);
            renderFrame(frame_, pixels_);
            if (frame_.text) window::drawBlink(frame_, pixels_, (phase & 1) != 0, (phase & 2) != 0);
            shownPhase_ = phase;
            imageChanged_ = false;
            // A new size of image may need a new place in the window.
            if (pixels_.width != shownPixels_.width || pixels_.height != shownPixels_.height) windowChanged_ = true;
            if (!windowChanged_) drawChanged(changedPixels(shownPixels_, pixels_));
        }
        if (windowChanged_) drawAll();
    }

    // Bit 0: blinking characters hidden; bit 1: cursor shown. 0 for a frame that does
    // not blink.
    int blinkPhase(double now) const {
        if (!window::blinks(frame_)) return 0;
        double t = now - start_;
        bool hidden = static_cast<long long>(t / window::kBlinkHalfPeriod) % 2 == 1;
        bool cursor = frame_.cursorVisible && static_cast<long long>(t / window::kCursorHalfPeriod) % 2 == 0;
        return (hidden ? 1 : 0) | (cursor ? 2 : 0);
    }

    bool fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    Rect layout(int width, int height) const {
        bool fit = scale_ == WindowScale::Fit || (scale_ == WindowScale::Auto && fullScreen());
        return fit ? window::fitRect(width, height) : window::pictureRect(width, height, pixels_.width);
    }

    // The whole window drawn anew: the black around the picture, the picture scaled.
    // The drawing is done on a canvas of our own and copied to the window's surface,
    // so that a change of a few cells (the clock, the cursor's blink) sends only
    // those to the display.
    void drawAll() {
        windowChanged_ = false;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        if (canvas_ == nullptr || canvas_->w != surface->w || canvas_->h != surface->h) {
            if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
            canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (canvas_ == nullptr) return;
        }
        SDL_FillRect(canvas_, nullptr, 0);
        picture_ = layout(canvas_->w, canvas_->h);
        scaler_.setSizes(pixels_.width, pixels_.height, picture_.width, picture_.height);
        if (!picture_.empty()) scaler_.scale(pixels_, {0, 0, pixels_.width, pixels_.height}, pictureOrigin(), stride());
        drawNotice();
        SDL_BlitSurface(canvas_, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window_);
    }

    void drawChanged(PixelRect changed) {
        if (changed.empty() || canvas_ == nullptr || picture_.empty()) return;
        if (!notice_.empty()) {  // the notice stays on top
            drawAll();
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr || surface->w != canvas_->w || surface->h != canvas_->h) {
            drawAll();
            return;
        }
        PixelRect drawn = scaler_.scale(pixels_, changed, pictureOrigin(), stride());
        if (drawn.empty()) return;
        SDL_Rect area{picture_.x + drawn.x, picture_.y + drawn.y, drawn.width, drawn.height};
        SDL_Rect to = area;
        SDL_BlitSurface(canvas_, &area, surface, &to);
        SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }

    void showTitle() {
        std::string title = window::windowTitle(frame_, lastFileRead(), lastListing());
        if (title == title_) return;
        title_ = title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }

    // ---- the screenshot key ----

    void takeScreenshot() {
        std::string name = saveScreenshot(machine(), hostLocalSeconds());
        showNotice(name.empty() ? "The screenshot cannot be written in this folder" : "Screenshot " + name);
    }

    void showNotice(const std::string& notice) {
        notice_ = notice;
        noticeUntil_ = monotonicSeconds() + kNoticeSeconds;
        windowChanged_ = true;
    }

    // The notice in the PC's font, light on dark grey, at the foot of the picture, as
    // large as the picture's scale.
    void drawNotice() {
        if (notice_.empty() || canvas_ == nullptr || picture_.empty()) return;
        const int scale = std::max(1, picture_.height / 480);
        const int width = (static_cast<int>(notice_.size()) * 8 + 16) * scale, height = 24 * scale;
        SDL_Rect box{picture_.x + 8 * scale, picture_.y + picture_.height - height - 8 * scale,
                     std::min(width, picture_.width - 16 * scale), height};
        if (box.w <= 0 || box.y < picture_.y) return;
        SDL_FillRect(canvas_, &box, 0x303030);
        uint32_t* pixels = static_cast<uint32_t*>(canvas_->pixels);
        for (size_t i = 0; i < notice_.size(); ++i) {
            const uint8_t* glyph = kFont8x16[static_cast<uint8_t>(notice_[i])];
            int left = box.x + (8 + static_cast<int>(i) * 8) * scale, top = box.y + 4 * scale;
            if (left + 8 * scale > box.x + box.w) break;
            for (int y = 0; y < 16 * scale; ++y) {
                uint8_t bits = glyph[y / scale];
                uint32_t* row = pixels + static_cast<ptrdiff_t>(top + y) * stride();
                for (int x = 0; x < 8 * scale; ++x) {
                    if ((bits & (0x80 >> (x / scale))) != 0) row[left + x] = 0xF0F0F0;
                }
            }
        }
    }

    uint32_t* pictureOrigin() const {
        return static_cast<uint32_t*>(canvas_->pixels) + static_cast<ptrdiff_t>(picture_.y) * stride() + picture_.x;
    }
    int stride() const { return canvas_->pitch / 4; }

    // ---- sound ----

    void openAudio() {
        audioTried_ = true;
        std::string drivers = audioDrivers();
        if (drivers.empty()) return;  // no sound here: beeps are silent
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audio_ == 0) return;
        // A square wave with 2 ms ramps at its ends, so that it starts and stops
        // without a click.
        const int count = static_cast<int>(want.freq * kToneSeconds);
        const int ramp = want.freq / 500;
        tone_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            bool high = (static_cast<long long>(i) * kToneHz * 2 / want.freq) % 2 == 0;
            double level = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(count - 1 - i) / ramp});
            tone_[static_cast<size_t>(i)] = static_cast<int16_t>((high ? 6000 : -6000) * level);
        }
    }

    SDL_Window* window_;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to go back to from full screen
    WindowScale scale_;
    SDL_Surface* canvas_ = nullptr;  // the window's picture, as drawn last
    Rect picture_;                   // where the picture is on it
    PictureScaler scaler_;

    Frame frame_, next_;
    bool haveFrame_ = false;
    IdleWait idleWait_;
    RgbImage pixels_, shownPixels_;  // the image as it is to be shown, and as it was
    bool imageChanged_ = false;      // the frame or its blink must be drawn into the image
    bool windowChanged_ = true;      // the window must be drawn again
    bool captureOwed_ = false;       // a poll came too soon after the last capture
    int shownPhase_ = -1;
    double start_;
    double lastRefresh_ = -kNever;
    double lastPump_ = -kNever;
    bool dropText_ = false;
    std::string title_ = "qel";
    std::string notice_;  // shown over the picture until noticeUntil_
    double noticeUntil_ = 0;

    SDL_AudioDeviceID audio_ = 0;
    bool audioTried_ = false;
    bool audioPlaying_ = false;
    double audioUntil_ = 0;
    std::vector<int16_t> tone_;
};

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A sound card's playback device, /dev/snd/pcmC<card>D<device>p.
bool soundCardThere() {
    DIR* folder = ::opendir("/dev/snd");
    if (folder == nullptr) return false;
    bool found = false;
    while (dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name.starts_with("pcmC") && name.ends_with("p")) found = true;
    }
    ::closedir(folder);
    return found;
}

// The sound drivers worth trying: a sound server whose socket is there, ALSA where
// there is a card. Left to itself SDL would try ALSA everywhere, and ALSA fills
// standard error with the cards it cannot find. Empty when there is no sound;
// SDL_AUDIODRIVER, when set, is the user's choice and stands.
std::string audioDrivers() {
    auto value = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v != nullptr ? v : "";
    };
    if (!value("SDL_AUDIODRIVER").empty()) return value("SDL_AUDIODRIVER");
    std::string runtime = value("XDG_RUNTIME_DIR");
    std::vector<std::string> drivers;
    if (!value("PIPEWIRE_REMOTE").empty() || (!runtime.empty() && exists(runtime + "/pipewire-0"))) {
        drivers.emplace_back("pipewire");
    }
    if (!value("PULSE_SERVER").empty() || (!runtime.empty() && exists(runtime + "/pulse/native"))) {
        drivers.emplace_back("pulseaudio");
    }
    if (soundCardThere()) drivers.emplace_back("alsa");
    std::string list;
    for (const std::string& driver : drivers) list += (list.empty() ? "" : ",") + driver;
    return list;
}

// The video drivers to try, from the display variables: SDL's own fallbacks
// (offscreen, dummy) would run the program in a window nobody sees. Empty when
// there is no display; SDL_VIDEODRIVER, when set, is the user's choice and stands.
std::string videoDrivers() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    if (set("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
    std::string drivers;
    if (set("WAYLAND_DISPLAY")) drivers = "wayland";
    if (set("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    return drivers;
}

}  // namespace

std::unique_ptr<Frontend> makeWindowFrontend(const WindowOptions& options, std::string* why) {
    auto fail = [why](std::string reason) -> std::unique_ptr<Frontend> {
        if (why != nullptr) *why = std::move(reason);
        SDL_Quit();
        return nullptr;
    };
    std::string drivers = videoDrivers();
    if (drivers.empty()) return fail("there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    // Ctrl+C in the terminal that started us ends the run as usual; the screen saver
    // may run while the program waits for a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "qel");
    // The window's own surface, not one kept by a renderer: a change of a few cells
    // then goes to the display as those cells alone, with no GPU (or software GL) pass
    // over the whole window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        return fail("the display " + std::string(display != nullptr ? display : "") + " does not open (" +
                    SDL_GetError() + ")");
    }
    SDL_Rect desktop{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 640, 480};
    Rect size = window::initialWindowSize(desktop.w, desktop.h);
    // Full screen from the start is made at the screen's size as well, for a display
    // without a window manager to honour the request.
    SDL_Rect whole{0, 0, size.width, size.height};
    if (options.fullScreen && SDL_GetDisplayBounds(0, &whole) != 0) whole = {0, 0, size.width, size.height};
    SDL_Window* window = options.fullScreen ? SDL_CreateWindow("qel", whole.x, whole.y, whole.w, whole.h,
                                                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN_DESKTOP)
                                            : SDL_CreateWindow("qel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                               size.width, size.height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return fail(std::string("no window could be made (") + SDL_GetError() + ")");
    SDL_SetWindowMinimumSize(window, 320, 240);
    SDL_RaiseWindow(window);
    return std::make_unique<WindowFrontend>(window, options.scale, size);
}

}  // namespace pc
