// SPDX-License-Identifier: MIT
#include "loading/dither_quantiser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace {

// Reduces a picture to a palette and indices in stages that each feed the next. DitheredRgba
// counts the distinct colours, Split cuts that list into boxes, and the boxes' means are the
// starting points the k-means rounds move about. Only then are the means snapped to what the DAC
// can show, and the pixels matched against those shown colours with the error passed on. Nearest
// serves both the rounds and the dithering, and needs its entries sorted by red.
constexpr size_t kColours = 256;
constexpr int kRefinements = 5;

struct Colour {
    uint32_t rgb;    // 0xRRGGBB
    uint32_t count;  // pixels of that colour
};

// Axis 0 is red, 1 green and 2 blue: 0x102030 on axis 1 is shifted by 8 and gives 0x20.
int Component(uint32_t rgb, size_t axis) { return static_cast<int>((rgb >> (16 - 8 * axis)) & 0xFF); }

// One box of the median cut: colours [begin, end) of the list, and its squared error
// about its mean.
struct Box {
    // The boxes share one list without overlapping, so a box may reorder the colours inside its
    // own range only.
    size_t begin, end;
    double error;
};

// Running totals weighted by pixel count, from which a mean or an error comes without going over
// the colours again.
struct Sums {
    double weight = 0;
    std::array<double, 3> sum{}, squares{};
    void add(const Colour& c) {
        weight += c.count;
        for (size_t a = 0; a < 3; ++a) {
            const double v = Component(c.rgb, a);
            sum[a] += v * c.count;
            squares[a] += v * v * c.count;
        }
    }
    // The squared distance from the mean, summed over the pixels and the three axes. One pixel
    // each of 10 and 20 on an axis gives 500 - 30 * 30 / 2 = 50, which is 25 + 25.
    double error() const {
        if (weight == 0) return 0;
        double e = 0;
        for (size_t a = 0; a < 3; ++a) e += squares[a] - sum[a] * sum[a] / weight;
        return e;
    }
};

Sums SumsOf(const std::vector<Colour>& colours, size_t begin, size_t end) {
    Sums s;
    for (size_t i = begin; i < end; ++i) s.add(colours[i]);
    return s;
}

// Splits the box along its widest-spread axis where the two halves' errors add up least.
bool Split(std::vector<Colour>& colours, const Box& box, Box& low, Box& high) {
    // A single colour cannot be divided; low and high are then left as they were.
    if (box.end - box.begin < 2) return false;
    const Sums all = SumsOf(colours, box.begin, box.end);
    size_t axis = 0;
    double spread = -1;
    for (size_t a = 0; a < 3; ++a) {
        const double v = all.squares[a] - all.sum[a] * all.sum[a] / all.weight;
        if (v > spread) spread = v, axis = a;
    }
    // Once sorted, each possible cut along the axis is a position in the list, and both halves
    // stay contiguous ranges.
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
              colours.begin() + static_cast<std::ptrdiff_t>(box.end),
              [axis](const Colour& x, const Colour& y) { return Component(x.rgb, axis) < Component(y.rgb, axis); });
    Sums left;
    double best = std::numeric_limits<double>::max();
    size_t at = box.begin + 1;
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
        left.add(colours[i]);
        // Colours with the same value on the axis are kept on one side, as their order among
        // themselves means nothing.
        if (Component(colours[i].rgb, axis) == Component(colours[i + 1].rgb, axis)) continue;
        Sums right;
        // What is not on the left is on the right, so one pass over the box tries every cut.
        right.weight = all.weight - left.weight;
        for (size_t a = 0; a < 3; ++a)
            right.sum[a] = all.sum[a] - left.sum[a], right.squares[a] = all.squares[a] - left.squares[a];
        const double e = left.error() + right.error();
        if (e < best) best = e, at = i + 1;
    }
    if (best == std::numeric_limits<double>::max()) {
        // Every colour of the box has one value on that axis: split it in the middle.
        at = box.begin + (box.end - box.begin) / 2;
    }
    // The cut lies strictly inside the box, so neither half is empty and the means taken later
    // never divide by a weight of 0.
    low = {box.begin, at, SumsOf(colours, box.begin, at).error()};
    high = {at, box.end, SumsOf(colours, at, box.end).error()};
    return true;
}

struct Entry {
    std::array<int, 3> shown;  // what the screen shows
    // The place in the palette, which sorting the entries would otherwise lose.
    uint8_t index;
};

// The nearest of the entries (sorted by red) to a colour; the search stops once red alone
// is farther than the best found.
uint8_t Nearest(const std::vector<Entry>& entries, const std::array<int, 3>& c) {
    // The search starts at the first entry with at least this red and walks both ways from there.
    // Red only gets farther in each direction, which is what lets a walk stop early: with a best
    // of 25, an entry 5 away in red cannot be nearer.
    auto start = std::lower_bound(entries.begin(), entries.end(), c[0],
                                  [](const Entry& e, int red) { return e.shown[0] < red; });
    int best = std::numeric_limits<int>::max();
    uint8_t found = 0;
    auto distance = [&c](const Entry& e) {
        const int r = e.shown[0] - c[0], g = e.shown[1] - c[1], b = e.shown[2] - c[2];
        return r * r + g * g + b * b;
    };
    for (auto up = start; up != entries.end(); ++up) {
        const int r = up->shown[0] - c[0];
        if (r * r >= best) break;
        if (int d = distance(*up); d < best) best = d, found = up->index;
    }
    for (auto down = start; down != entries.begin();) {
        --down;
        const int r = down->shown[0] - c[0];
        if (r * r >= best) break;
        if (int d = distance(*down); d < best) best = d, found = down->index;
    }
    return found;
}

// A component as the 6-bit DAC shows it once the palette is written (value / 4).
int Shown6(int value) {
    // The 6-bit step is spread back over 0 to 255, rounded: 200 becomes step 50, shown as 202, and
    // 255 becomes step 63, shown as 255.
    const int six = std::clamp(value, 0, 255) / 4;
    return (six * 255 + 31) / 63;
}

// The 8-bit value whose DAC setting shows nearest to v.
uint8_t Snapped(double v) {
    // Tries all 64 steps and returns a multiple of 4, which Shown6 divides back to the same step:
    // 202 gives step 50, returned as 200. On a tie the lower step stays.
    int best = 0;
    for (int six = 0; six < 64; ++six) {
        if (std::abs(Shown6(six * 4) - v) < std::abs(Shown6(best * 4) - v)) best = six;
    }
    return static_cast<uint8_t>(best * 4);
}

// Sorted by the colours shown, not the palette's own values, because the dithering measures its
// error against the screen.
std::vector<Entry> SortedEntries(const std::vector<Rgb8>& palette) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < palette.size(); ++i) {
        entries.push_back(
            {{Shown6(palette[i].red), Shown6(palette[i].green), Shown6(palette[i].blue)}, static_cast<uint8_t>(i)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.shown < y.shown; });
    return entries;
}

}  // namespace

bool DitheredRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    // A negative size counts as 0, and the picture is untouched when this fails.
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (pixels == 0 || rgba.size() < pixels * 4) return false;

    // The distinct colours and their counts.
    std::vector<uint32_t> packed(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        // Alpha is left out, so pixels that differ only in it count as one colour.
        packed[i] = uint32_t{rgba[i * 4]} << 16 | uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
    }
    // Sorting brings equal colours together, so comparing with the last one listed is enough to
    // count them.
    std::sort(packed.begin(), packed.end());
    std::vector<Colour> colours;
    for (uint32_t v : packed) {
        if (!colours.empty() && colours.back().rgb == v) {
            ++colours.back().count;
        } else {
            colours.push_back({v, 1});
        }
    }
    // The swap gives the memory back at once; clear() would keep it allocated.
    std::vector<uint32_t>().swap(packed);

    // Median cut: the box of the largest error split until there are 256.
    std::vector<Box> boxes{{0, colours.size(), SumsOf(colours, 0, colours.size()).error()}};
    while (boxes.size() < kColours) {
        // Boxes of one colour rank below the rest, so one is picked only when no other kind is
        // left. Split then refuses it and the loop ends: a picture of 10 colours gets 10 boxes.
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) {
            return (x.end - x.begin < 2 ? -1.0 : x.error) < (y.end - y.begin < 2 ? -1.0 : y.error);
        });
        Box low{}, high{};
        if (!Split(colours, *worst, low, high)) break;
        *worst = low;
        // Added only after the write through worst, since growing the vector can invalidate that
        // iterator.
        boxes.push_back(high);
    }
    std::vector<std::array<double, 3>> means;
    for (const Box& box : boxes) {
        const Sums s = SumsOf(colours, box.begin, box.end);
        means.push_back({s.sum[0] / s.weight, s.sum[1] / s.weight, s.sum[2] / s.weight});
    }

    // K-means: each colour to its nearest mean, each mean to the centre of its colours.
    std::vector<Rgb8> palette(means.size());
    auto toPalette = [&palette, &means](bool snapped) {
        for (size_t i = 0; i < means.size(); ++i) {
            auto c = [snapped](double v) {
                return snapped ? Snapped(v) : static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            palette[i] = {c(means[i][0]), c(means[i][1]), c(means[i][2])};
        }
    };
    for (int round = 0; round < kRefinements; ++round) {
        toPalette(false);
        std::vector<Entry> entries;
        for (size_t i = 0; i < palette.size(); ++i) {
            entries.push_back({{palette[i].red, palette[i].green, palette[i].blue}, static_cast<uint8_t>(i)});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.shown < y.shown; });
        std::vector<Sums> sums(means.size());
        for (const Colour& c : colours) {
            sums[Nearest(entries, {Component(c.rgb, 0), Component(c.rgb, 1), Component(c.rgb, 2)})].add(c);
        }
        for (size_t i = 0; i < means.size(); ++i) {
            // A mean that no colour chose stays where it was, which also avoids dividing by 0.
            if (sums[i].weight > 0)
                means[i] = {sums[i].sum[0] / sums[i].weight, sums[i].sum[1] / sums[i].weight,
                            sums[i].sum[2] / sums[i].weight};
        }
    }
    // Snapping waits until the rounds are over, so that they work at the full 8 bits.
    toPalette(true);
    const std::vector<Entry> entries = SortedEntries(palette);

    // Floyd-Steinberg, alternate rows right to left, against the colours shown.
    const auto across = static_cast<size_t>(width);
    // Each row has a spare cell at both ends, so the neighbours at x = -1 and x = across can be
    // written without a test. For a width of 4 there are 12 cells, with thisRow starting at cell 1
    // and nextRow at cell 7.
    std::vector<std::array<int, 3>> errors(2 * (across + 2));
    std::array<int, 3>* thisRow = errors.data() + 1;
    std::array<int, 3>* nextRow = errors.data() + across + 3;
    picture.width = width;
    picture.height = height;
    picture.palette = palette;
    picture.pixels.assign(pixels, 0);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const bool back = y % 2 == 1;
        // After the swap this row still holds the errors of a row already done.
        std::fill(nextRow - 1, nextRow + across + 1, std::array<int, 3>{});
        for (size_t n = 0; n < across; ++n) {
            const size_t x = back ? across - 1 - n : n;
            const ptrdiff_t step = back ? -1 : 1;
            const size_t at = y * across + x;
            std::array<int, 3> want{};
            // Errors carried in sixteenths; a colour pushed beyond the range is held at its edge.
            for (size_t a = 0; a < 3; ++a) want[a] = std::clamp(rgba[at * 4 + a] + thisRow[x][a] / 16, 0, 255);
            const uint8_t index = Nearest(entries, want);
            picture.pixels[at] = index;
            const Rgb8& p = palette[index];
            const std::array<int, 3> got{Shown6(p.red), Shown6(p.green), Shown6(p.blue)};
            for (size_t a = 0; a < 3; ++a) {
                // Taken from the clamped colour, so what the clamp cut off is not carried further.
                const int e = want[a] - got[a];
                // The shares 7, 3, 5 and 1 add up to 16: an error of 10 is passed on as 70, 30, 50
                // and 10 sixteenths. The step turns them round with the row's direction, so they
                // go to pixels not yet done.
                thisRow[static_cast<ptrdiff_t>(x) + step][a] += e * 7;
                nextRow[static_cast<ptrdiff_t>(x) - step][a] += e * 3;
                nextRow[x][a] += e * 5;
                nextRow[static_cast<ptrdiff_t>(x) + step][a] += e;
            }
        }
        std::swap(thisRow, nextRow);
    }
    return true;
}
