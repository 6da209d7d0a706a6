// SPDX-License-Identifier: MIT
// The window front-end: the PC's screen in an SDL window, the host keyboard as BIOS
// keys, the beep as a tone. The key mapping and the window arithmetic are pure pieces
// (window_keys, window_layout); this file is the SDL plumbing.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/frontends/frontends.h"
#include "platform/frontends/host_clock.h"
#include "platform/frontends/idle_wait.h"
#include "platform/frontends/screenshot.h"
#include "platform/frontends/window/window_keys.h"
#include "platform/frontends/window/window_layout.h"
#include "platform/platform.h"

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
    WindowFrontend(SDL_Window* window, SDL_Renderer* renderer)
        : window_(window), renderer_(renderer), start_(monotonicSeconds()) {
        SDL_RendererInfo info{};
        targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        }
        SDL_StartTextInput();
    }

    ~WindowFrontend() override {
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
        if (stretched_ != nullptr) SDL_DestroyTexture(stretched_);
        if (image_ != nullptr) SDL_DestroyTexture(image_);
        SDL_DestroyRenderer(renderer_);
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
            if (!keyWaiting()) waitForEvent(waitLimit(idleWait_.milliseconds(frame_, hostLocalSeconds())));
            return;
        }
        pump();
        refresh();
        if (kind == PollKind::Blocking) {
            while (!keyWaiting()) {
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
        while (!keyWaiting()) {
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
                forEachCharacter(event.text.text, [](char32_t c) {
                    if (auto key = window::biosKeyOfText(c)) pushKey(*key);
                });
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                imageChanged_ = true;
                windowChanged_ = true;
                break;
            default: break;
        }
    }

    void keyDown(const SDL_KeyboardEvent& key) {
        dropText_ = false;
        SDL_Keycode code = key.keysym.sym;
        Uint16 mod = key.keysym.mod;
        if (window::isFullScreenToggle(code, mod)) {
            dropText_ = true;
            if (key.repeat == 0) toggleFullScreen();
            return;
        }
        if (!window::keyDownSpeaks(code, mod)) return;
        // SDL may send the same press again as text (Alt+X as "x"): that is not a key.
        dropText_ = true;
        if (auto bios = window::biosKeyOf(code, mod)) pushKey(*bios);
    }

    void toggleFullScreen() {
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
            SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            // Not every window manager (nor the lack of one) gives the old size back.
            if (windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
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
        return std::max(limit, 1);
    }

    // ---- output ----

    // Takes the screen at most 60 times a second and shows it when it or its blink
    // changed, or when the window needs drawing again.
    void refresh() {
        double now = monotonicSeconds();
        if (audioPlaying_ && now >= audioUntil_ && SDL_GetQueuedAudioSize(audio_) == 0) {
            SDL_PauseAudioDevice(audio_, 1);
            audioPlaying_ = false;
        }
        if (now - lastRefresh_ < kFrameInterval) {
            captureOwed_ = true;
            if (windowChanged_) draw();
            return;
        }
        lastRefresh_ = now;
        captureOwed_ = false;
        captureFrame(next_);
        if (!haveFrame_ || !(next_ == frame_)) {
            std::swap(frame_, next_);
            haveFrame_ = true;
            imageChanged_ = true;
        }
        int phase = blinkPhase(now);
        if (imageChanged_ || phase != shownPhase_) {
            renderFrame(frame_, pixels_);
            if (frame_.text) window::drawBlink(frame_, pixels_, (phase & 1) != 0, (phase & 2) != 0);
            upload();
            shownPhase_ = phase;
            imageChanged_ = false;
            windowChanged_ = true;
        }
        if (windowChanged_) draw();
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

    void upload() {
        if (pixels_.width <= 0 || pixels_.height <= 0) return;
        if (image_ == nullptr || imageWidth_ != pixels_.width || imageHeight_ != pixels_.height) {
            if (image_ != nullptr) SDL_DestroyTexture(image_);
            image_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, pixels_.width,
                                       pixels_.height);
            imageWidth_ = pixels_.width;
            imageHeight_ = pixels_.height;
            if (image_ == nullptr) return;
        }
        SDL_UpdateTexture(image_, nullptr, pixels_.rgb.data(), pixels_.width * 3);
        stretchedStale_ = true;
    }

    void draw() {
        windowChanged_ = false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int outputWidth = 0, outputHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
        Rect picture = window::pictureRect(outputWidth, outputHeight, imageWidth_);
        if (image_ != nullptr && picture.width > 0 && picture.height > 0) {
            SDL_Rect to{picture.x, picture.y, picture.width, picture.height};
            bool wholeWidth = picture.width % imageWidth_ == 0;
            bool wholeHeight = picture.height % imageHeight_ == 0;
            if (wholeWidth && !wholeHeight && stretch(picture)) {
                // Rows repeated a whole number of times, then smoothed to the height:
                // every row as tall as the next, as on a monitor.
                SDL_RenderCopy(renderer_, stretched_, nullptr, &to);
            } else {
                SDL_SetTextureScaleMode(image_, wholeWidth && wholeHeight ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
                SDL_RenderCopy(renderer_, image_, nullptr, &to);
            }
        }
        SDL_RenderPresent(renderer_);
    }

    // Brings the stretched copy of the image up to date for this picture; false when the
    // renderer cannot make one.
    bool stretch(const Rect& picture) {
        if (!targets_) return false;
        int width = picture.width;
        int height = imageHeight_ * window::rowRepeat(picture.height, imageHeight_);
        if (width > maxTexture_ || height > maxTexture_) return false;
        if (stretched_ == nullptr || stretchedWidth_ != width || stretchedHeight_ != height) {
            if (stretched_ != nullptr) SDL_DestroyTexture(stretched_);
            stretched_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
            stretchedWidth_ = width;
            stretchedHeight_ = height;
            stretchedStale_ = true;
            if (stretched_ == nullptr) return false;
            SDL_SetTextureScaleMode(stretched_, SDL_ScaleModeLinear);
        }
        if (stretchedStale_) {
            if (SDL_SetRenderTarget(renderer_, stretched_) != 0) return false;
            SDL_SetTextureScaleMode(image_, SDL_ScaleModeNearest);
            SDL_RenderCopy(renderer_, image_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            stretchedStale_ = false;
        }
        return true;
    }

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
    SDL_Renderer* renderer_;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to go back to from full screen
    bool targets_ = false;
    int maxTexture_ = 4096;
    SDL_Texture* image_ = nullptr;  // the frame at its own size
    int imageWidth_ = 0, imageHeight_ = 0;
    SDL_Texture* stretched_ = nullptr;  // the frame with its rows repeated, for smoothing
    int stretchedWidth_ = 0, stretchedHeight_ = 0;
    bool stretchedStale_ = true;

    Frame frame_, next_;
    bool haveFrame_ = false;
    IdleWait idleWait_;
    RgbImage pixels_;
    bool imageChanged_ = false;   // the frame or its blink must be drawn into the texture
    bool windowChanged_ = true;   // the window must be drawn again
    bool captureOwed_ = false;    // a poll came too soon after the last capture
    int shownPhase_ = -1;
    double start_;
    double lastRefresh_ = -kNever;
    double lastPump_ = -kNever;
    bool dropText_ = false;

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

std::unique_ptr<Frontend> makeWindowFrontend(std::string* why) {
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        return fail("the display " + std::string(display != nullptr ? display : "") + " does not open (" +
                    SDL_GetError() + ")");
    }
    SDL_Rect desktop{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) desktop = {0, 0, 640, 480};
    Rect size = window::initialWindowSize(desktop.w, desktop.h);
    SDL_Window* window = SDL_CreateWindow("qel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                          size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return fail(std::string("no window could be made (") + SDL_GetError() + ")");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        SDL_DestroyWindow(window);
        return fail(std::string("the window cannot be drawn in (") + SDL_GetError() + ")");
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    SDL_RaiseWindow(window);
    return std::make_unique<WindowFrontend>(window, renderer);
}

}  // namespace pc
