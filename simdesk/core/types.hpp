// The plain values every subsystem of the desktop speaks in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace simdesk {

// Coordinates are 64-bit so that sums of any two 32-bit inputs cannot overflow.
struct Point {
    long long x = 0;
    long long y = 0;
};

struct Rect {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;

    long long width() const { return right - left; }
    long long height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    // Left/top inclusive, right/bottom exclusive, as hit testing on Windows.
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect moved(long long dx, long long dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect intersect(const Rect& o) const {
        const Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        return r.empty() ? Rect{r.left, r.top, r.left, r.top} : r;
    }
    bool operator==(const Rect&) const = default;
};

// Distances from the window's outer edges to its client area.
struct Insets {
    long long left = 8;
    long long top = 31;
    long long right = 8;
    long long bottom = 8;
};

using Hwnd = long long;

// Window text and class names, as Windows keeps them: UTF-16 code units.
using Text = std::u16string;

struct Message {
    unsigned msg = 0;
    long long wparam = 0;
    long long lparam = 0;
};

// The keyboard as GetKeyState reads it: per virtual key, 0x80 while down and
// 0x01 toggled (each press flips it; it matters for the lock keys).
using KeyState = std::array<std::uint8_t, 256>;

// A colour as the desktop's pixels hold it: 0x00RRGGBB.
using Colour = std::uint32_t;

// A COLORREF (0x00BBGGRR) as a pixel colour.
inline Colour from_colorref(long long colorref) {
    const auto c = static_cast<std::uint32_t>(colorref);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The value of MAKELONG: two 16-bit halves read as a signed 32-bit number.
long long make_long(unsigned long long low, unsigned long long high);

// The value a 32-bit LONG keeps of a wider one.
inline long long as_int32(long long value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

inline unsigned loword(long long value) { return static_cast<unsigned>(value) & 0xFFFF; }
inline unsigned hiword(long long value) { return static_cast<unsigned>(value) >> 16 & 0xFFFF; }

}  // namespace simdesk
