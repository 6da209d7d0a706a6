// SPDX-License-Identifier: MIT
#include "platform/frontends/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "platform/cp437.h"
#include "platform/frontends/common/bios_keys.h"
#include "platform/frontends/common/host_clock.h"
#include "platform/frontends/common/idle_wait.h"
#include "platform/frontends/common/picture_scaler.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/frontends/window/window_layout.h"
#include "platform/pc/machine.h"

// The page's side of the front-end lives in Module.qel (page.js): these only call it.
// A wait returns at the first key or after ms (ms < 0: only at a key). kind: why the
// program waits (kWorking, kIdle, kBlocking), for the page's tests to know it settled.
EM_ASYNC_JS(void, qel_web_wait, (int ms, int kind), { await Module.qel.wait(ms, kind); });
// The next key the page took: code * 16 + modifiers * 2 + (1 for a named key), or -1.
EM_JS(int, qel_web_take_key, (), { return Module.qel.takeKey(); });
// The canvas's size in device pixels, width * 65536 + height.
EM_JS(int, qel_web_canvas_size, (), { return Module.qel.canvasSize(); });
// The screen at its own pixels (RGBA), for the page's tests and the PNG of the screen.
EM_JS(void, qel_web_frame, (const uint8_t* rgba, int width, int height),
      { Module.qel.frame(HEAPU8.slice(rgba, rgba + width * height * 4), width, height); });
// The canvas drawn anew: its whole size in RGBA.
EM_JS(void, qel_web_show, (const uint8_t* rgba, int width, int height),
      { Module.qel.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
// A clock the page fixes (local seconds, for its tests), or NaN for the host's.
EM_JS(double, qel_web_fixed_clock, (), { return Module.qel.fixedClock == null ? NaN : Module.qel.fixedClock; });
EM_JS(void, qel_web_beep, (), { Module.qel.beep(); });
EM_JS(void, qel_web_ended, (int status, const char* message), { Module.qel.ended(status, UTF8ToString(message)); });

namespace pc {
namespace {

constexpr int kModShift = 1, kModCtrl = 2, kModAlt = 4;
constexpr int kWorking = 0, kIdle = 1, kBlocking = 2;

void toRgba(const RgbImage& image, std::vector<uint8_t>& out) {
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        out[i * 4] = image.rgb[i * 3];
        out[i * 4 + 1] = image.rgb[i * 3 + 1];
        out[i * 4 + 2] = image.rgb[i * 3 + 2];
        out[i * 4 + 3] = 255;
    }
}

class WebFrontend final : public Frontend {
public:
    WebFrontend() : start_(monotonicSeconds()), lastYield_(start_), fixedClock_(qel_web_fixed_clock()) {}

    void poll(PollKind kind) override {
        takeKeys();
        if (kind == PollKind::Busy) {
            // Between working steps: the page gets its turn (and the screen its update)
            // now and then, so that it stays responsive while a picture is drawn.
            if (monotonicSeconds() - lastYield_ < kBusyYield) return;
            refresh();
            wait(0, kWorking);
            return;
        }
        refresh();
        if (kind == PollKind::Idle) {
            if (machine().keyWaiting()) return;
            int ms = idleWait_.milliseconds(frame_, localSeconds());
            // A key just handed over may not have its answer on the screen yet: the
            // program looks for more keys first.
            if (keyTaken_) ms = std::min(ms, IdleWait::kShortMs);
            keyTaken_ = false;
            wait(earlier(ms, untilBlink()));
            return;
        }
        while (!machine().keyWaiting()) wait(untilBlink(), kBlocking);
    }

    void beep() override { qel_web_beep(); }

    void pause(double seconds) override {
        if (!(seconds > 0)) seconds = 0;
        // A fixed clock moves only by pauses, which then return at once.
        if (!std::isnan(fixedClock_)) {
            fixedClock_ += std::min(seconds, 1e6);
            refresh();
            return;
        }
        double end = monotonicSeconds() + std::min(seconds, 1e6);
        refresh();
        while (!machine().keyWaiting()) {
            double now = monotonicSeconds();
            if (now >= end) break;
            wait(earlier(millisecondsUntil(end, now), untilBlink()), kWorking);
        }
    }

    double localSeconds() override { return std::isnan(fixedClock_) ? hostLocalSeconds() : fixedClock_; }

    void finish(int) override {
        shownSize_ = -1;
        refresh();
    }

private:
    static constexpr double kBusyYield = 1.0 / 30;

    static int earlier(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

    // Hands the browser its turn; keys typed meanwhile are taken, the screen updated.
    void wait(int ms, int kind = kIdle) {
        qel_web_wait(ms, kind);
        lastYield_ = monotonicSeconds();
        takeKeys();
        refresh();
    }

    void takeKeys() {
        for (int value = qel_web_take_key(); value >= 0; value = qel_web_take_key()) {
            Modifiers mods{(value & (kModShift << 1)) != 0, (value & (kModCtrl << 1)) != 0,
                           (value & (kModAlt << 1)) != 0};
            int code = value >> 4;
            std::optional<Key> key;
            if ((value & 1) != 0) {
                if (code <= static_cast<int>(NamedKey::F12)) key = biosNamedKey(static_cast<NamedKey>(code), mods);
            } else {
                int character = unicodeToCp437(static_cast<char32_t>(code));
                // Characters the code page lacks, and control characters, are dropped.
                if (character >= 32) key = biosCharacterKey(character, mods);
            }
            if (key) {
                machine().pushKey(*key);
                keyTaken_ = true;
            }
        }
    }

    // Milliseconds until the blink's next step, or -1 when the screen does not blink.
    int untilBlink() const {
        if (!window::blinks(frame_)) return -1;
        double now = monotonicSeconds(), t = now - start_;
        double next = (std::floor(t / window::kCursorHalfPeriod) + 1) * window::kCursorHalfPeriod;
        return std::max(1, millisecondsUntil(start_ + next, now));
    }

    int blinkPhase() const {
        if (!window::blinks(frame_)) return 0;
        double t = monotonicSeconds() - start_;
        bool hidden = static_cast<long long>(t / window::kBlinkHalfPeriod) % 2 == 1;
        bool cursor = frame_.cursorVisible && static_cast<long long>(t / window::kCursorHalfPeriod) % 2 == 0;
        return (hidden ? 1 : 0) | (cursor ? 2 : 0);
    }

    // Draws only what changed: a new screen, a step of the blink, a new canvas size.
    void refresh() {
        machine().captureFrame(next_);
        bool changed = !haveFrame_ || !(next_ == frame_);
        if (changed) {
            std::swap(frame_, next_);
            haveFrame_ = true;
            renderFrame(frame_, image_);
            toRgba(image_, rgba_);
            qel_web_frame(rgba_.data(), image_.width, image_.height);
        }
        int phase = blinkPhase();
        int size = qel_web_canvas_size();
        if (!changed && phase == shownPhase_ && size == shownSize_) return;
        shownPhase_ = phase;
        shownSize_ = size;
        shown_ = image_;
        if (frame_.text) window::drawBlink(frame_, shown_, (phase & 1) != 0, (phase & 2) != 0);
        int width = size >> 16, height = size & 0xFFFF;
        if (width <= 0 || height <= 0) return;
        window::Rect rect = window::pictureRect(width, height, shown_.width);
        canvas_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (!rect.empty()) {
            scaler_.setSizes(shown_.width, shown_.height, rect.width, rect.height);
            scaler_.scale(
                shown_, {0, 0, shown_.width, shown_.height},
                canvas_.data() + static_cast<size_t>(rect.y) * static_cast<size_t>(width) + static_cast<size_t>(rect.x),
                width);
        }
        // 0x00RRGGBB to the bytes R, G, B, 255 of the canvas's image data.
        for (uint32_t& p : canvas_) p = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        qel_web_show(reinterpret_cast<const uint8_t*>(canvas_.data()), width, height);
    }

    double start_;
    double lastYield_;
    double fixedClock_;
    IdleWait idleWait_;
    Frame frame_, next_;
    bool haveFrame_ = false;
    RgbImage image_, shown_;
    std::vector<uint8_t> rgba_;
    std::vector<uint32_t> canvas_;
    PictureScaler scaler_;
    bool keyTaken_ = false;
    int shownPhase_ = -1;
    int shownSize_ = -1;
};

}  // namespace

std::unique_ptr<Frontend> makeWebFrontend() { return std::make_unique<WebFrontend>(); }

void reportProgramEnd(int status, const char* message) { qel_web_ended(status, message); }

}  // namespace pc
