// SPDX-License-Identifier: MIT
// The key codes GetKey gives for the keys the program handles.
#pragma once

#include <cstdint>

// The codes of GetKey that the program handles.
namespace KeyCode {
constexpr int16_t Backspace = 8;
constexpr int16_t Enter = 13;
constexpr int16_t Escape = 27;
constexpr int16_t D = 68;
constexpr int16_t E = 69;
constexpr int16_t M = 77;
constexpr int16_t S = 83;
constexpr int16_t Home = -71;
constexpr int16_t Up = -72;
constexpr int16_t PgUp = -73;
constexpr int16_t Left = -75;
constexpr int16_t Right = -77;
constexpr int16_t End = -79;
constexpr int16_t Down = -80;
constexpr int16_t Del = -83;
}  // namespace KeyCode
