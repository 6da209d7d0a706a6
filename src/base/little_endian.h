// SPDX-License-Identifier: MIT
// Little-endian fields of the bytes of a file: read by name, never past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// A field of a file's layout: its offset and its type (uint8_t, uint16_t, int16_t,
// uint32_t or int32_t). A format names its fields once, as constants.
template <typename T>
struct LeField {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    size_t offset;
};

// A field that does not lie wholly inside the bytes reads as 0, as the bytes past the
// end of a file read.
class LittleEndianBytes {
public:
    constexpr explicit LittleEndianBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    constexpr size_t size() const { return bytes_.size(); }
    constexpr bool holds(size_t offset, size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    template <typename T>
    constexpr T operator[](LeField<T> field) const {
        return at<T>(field.offset);
    }

    // A value at an offset worked out from the data (a record's n-th entry).
    template <typename T>
    constexpr T at(size_t offset) const {
        if (!holds(offset, sizeof(T))) return 0;
        uint32_t value = 0;
        for (size_t i = sizeof(T); i-- > 0;) value = (value << 8) | bytes_[offset + i];
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
    }

private:
    std::span<const uint8_t> bytes_;
};

// Stores value as `length` (1, 2 or 4) little-endian bytes at offset; nothing of it is
// stored when it does not fit inside the bytes.
constexpr void PutLittleEndian(std::span<uint8_t> bytes, size_t offset, uint32_t value, size_t length) {
    if (offset > bytes.size() || length > bytes.size() - offset || length > 4) return;
    for (size_t i = 0; i < length; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The same into a field: as many bytes as the field's type has.
template <typename T>
constexpr void PutLittleEndian(std::span<uint8_t> bytes, LeField<T> field, uint32_t value) {
    PutLittleEndian(bytes, field.offset, value, sizeof(T));
}
