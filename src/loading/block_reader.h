// SPDX-License-Identifier: MIT
// Byte-wise reading of an open file, served from blocks: one file-service call per
// block, not per byte. As with the file services, a byte past the end reads as 0 and
// marks the end, and the end counts as met only once such a byte has been asked for.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

class BlockReader {
public:
    explicit BlockReader(pc::FileNumber file) : file_(file) {}

    uint8_t byte() {
        if (next_ == size_ && !refill()) return 0;
        return buffer_[next_++];
    }

    // count bytes into out; those past the end are zeros.
    void read(uint8_t* out, int32_t count) {
        size_t left = count > 0 ? static_cast<size_t>(count) : 0;
        while (left > 0) {
            if (next_ == size_ && !refill()) {
                std::memset(out, 0, left);
                return;
            }
            size_t n = std::min(left, size_ - next_);
            std::memcpy(out, buffer_.data() + next_, n);
            next_ += n, out += n, left -= n;
        }
    }

    // A byte past the end has been asked for.
    bool ended() const { return ended_; }

private:
    bool refill() {
        next_ = 0;
        int32_t got = ended_ ? 0 : pc::readBytes(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()));
        size_ = got > 0 ? static_cast<size_t>(got) : 0;
        if (size_ == 0) ended_ = true;
        return size_ > 0;
    }

    pc::FileNumber file_;
    std::array<uint8_t, 16384> buffer_{};
    size_t next_ = 0;
    size_t size_ = 0;
    bool ended_ = false;
};
