// SPDX-License-Identifier: MIT
#include "loading/colour_cycling.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr double kFastestStep = 1.0 / 60;
// Steps that fall due within this of each other come at one time: the clock's sums round.
constexpr double kSameTime = 1e-9;

class PaletteCycle : public Animation {
public:
    PaletteCycle(std::vector<CycledRange> ranges, const std::array<long, 256>& palette)
        : ranges_(std::move(ranges)), steps_(ranges_.size(), 0), palette_(palette) {}

    double wait() const override { return next() - time_; }

    bool step() override {
        time_ = next();
        for (size_t r = 0; r < ranges_.size(); ++r) {
            const CycledRange& range = ranges_[r];
            bool moved = false;
            // A step counted from the start, not from the last, so that no rounding adds up.
            while (double(steps_[r] + 1) * range.seconds <= time_ + kSameTime) {
                auto first = palette_.begin() + range.low, last = palette_.begin() + range.high + 1;
                if (range.reverse) {
                    std::rotate(first, first + 1, last);
                } else {
                    std::rotate(first, last - 1, last);
                }
                ++steps_[r];
                moved = true;
            }
            if (!moved) continue;
            for (int i = range.low; i <= range.high; ++i) pc::setPaletteEntry(i, palette_[static_cast<size_t>(i)]);
        }
        return true;
    }

private:
    // The time of the next step of any range, from the start.
    double next() const {
        double soonest = std::numeric_limits<double>::max();
        for (size_t r = 0; r < ranges_.size(); ++r) {
            soonest = std::min(soonest, double(steps_[r] + 1) * ranges_[r].seconds);
        }
        return soonest;
    }

    std::vector<CycledRange> ranges_;
    std::vector<long long> steps_;
    std::array<long, 256> palette_;
    double time_ = 0;
};

}  // namespace

std::shared_ptr<Animation> CyclePalette(const std::vector<CycledRange>& ranges) {
    const PictureState& pic = state.picture;
    const int last = std::min<int>(pic.maxColour, 255);
    std::vector<CycledRange> moving;
    for (CycledRange range : ranges) {
        range.high = std::min(range.high, last);
        // NaN and the like never move.
        if (range.low < 0 || range.low >= range.high || !(range.seconds > 0) || range.seconds > 86400) continue;
        range.seconds = std::max(range.seconds, kFastestStep);
        moving.push_back(range);
    }
    if (moving.empty()) return nullptr;
    std::array<long, 256> palette{};
    for (int i = 0; i <= last; ++i) {
        const auto at = static_cast<size_t>(i);
        palette[at] = pic.paletteBlue[at] * 65536L + pic.paletteGreen[at] * 256L + pic.paletteRed[at];
    }
    return std::make_shared<PaletteCycle>(std::move(moving), palette);
}
