/*
 * Draws rectangles and text into a pixel buffer stored row by row, and keeps the glyphs that text
 * needs. Drawing calls take coordinates relative to the canvas's origin, shift them to buffer
 * coordinates and cut them to its clip before writing. Text fetches each glyph by character and
 * size, from the cache where it can, and blends its coverage over what is already there, so
 * backgrounds must be painted first.
 */
#include "canvas.hpp"

#include <algorithm>

#include "text.hpp"

namespace simdesk {

// --- fonts -------------------------------------------------------------------

void Fonts::set_source(std::unique_ptr<FontSource> source) {
    source_ = std::move(source);
    // Glyphs of the old source must not outlive it, nor the boxes kept for characters it lacked.
    // References handed out by glyph() end here.
    cache_.clear();
}

const Glyph& Fonts::glyph(char32_t c, int size) {
    const auto key = std::make_pair(size, c);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::optional<Glyph> drawn = source_ ? source_->glyph(c, size) : std::nullopt;
    Glyph g;
    if (drawn) {
        g = std::move(*drawn);
    } else {
        // Nothing draws it: a hollow box the size of a digit.
        g.advance = size / 2 + 1;
        // At size 16 the box is 7 wide and 12 high, from row 4 to 15, with one empty column on
        // either side within the advance of 9.
        g.left = 1;
        g.top = size / 4;
        g.width = size / 2 - 1;
        g.height = size * 3 / 4;
        g.coverage.assign(static_cast<std::size_t>(std::max(0LL, g.width * g.height)), 0);
        for (long long y = 0; y < g.height; ++y) {
            for (long long x = 0; x < g.width; ++x) {
                if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1)
                    g.coverage[static_cast<std::size_t>(y * g.width + x)] = 255;
            }
        }
    }
    return cache_.emplace(key, std::move(g)).first->second;
}

// Adds the same advances by which Canvas::text moves, so at one size the two agree.
long long Fonts::width(const Text& text, int size) {
    long long total = 0;
    for (char32_t c : code_points(text)) total += glyph(c, size).advance;
    return total;
}

// --- drawing -----------------------------------------------------------------

Canvas Canvas::within(const Rect& area) const {
    Canvas inner(pixels_, width_, height_);
    inner.origin_ = {origin_.x + area.left, origin_.y + area.top};
    // Cutting to the present clip means a nested canvas can only narrow the area, even if `area`
    // reaches outside.
    inner.clip_ = clip_.intersect(area.moved(origin_.x, origin_.y));
    return inner;
}

void Canvas::fill(const Rect& r, Colour colour) {
    const Rect box = clip_.intersect(r.moved(origin_.x, origin_.y));
    for (long long y = box.top; y < box.bottom; ++y) {
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y * width_ + box.left), box.width(), colour);
    }
}

void Canvas::frame(const Rect& r, Colour colour) {
    fill({r.left, r.top, r.right, r.top + 1}, colour);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    fill({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Canvas::pixel(long long x, long long y, Colour colour) {
    const Point p{x + origin_.x, y + origin_.y};
    if (clip_.contains(p)) pixels_[static_cast<std::size_t>(p.y * width_ + p.x)] = colour;
}

// Takes buffer coordinates and checks no bounds: the caller must have clipped the point.
void Canvas::blend(long long x, long long y, Colour colour, unsigned coverage) {
    Colour& target = pixels_[static_cast<std::size_t>(y * width_ + x)];
    auto mix = [coverage](Colour over, Colour under, int shift) {
        const unsigned a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        // Adding 127 rounds to nearest: 200 over 100 at coverage 51 gives 30727 / 255 = 120.
        // Coverage 255 yields exactly `a`.
        return ((a * coverage + b * (255 - coverage) + 127) / 255) << shift;
    };
    target = mix(colour, target, 16) | mix(colour, target, 8) | mix(colour, target, 0);
}

long long Canvas::text(Fonts& fonts, long long x, long long y, const Text& text, Colour colour, int size,
                       const Rect& bounds) {
    const Rect box = clip_.intersect(bounds.moved(origin_.x, origin_.y));
    for (char32_t c : code_points(text)) {
        const Glyph& g = fonts.glyph(c, size);
        for (long long gy = 0; gy < g.height; ++gy) {
            for (long long gx = 0; gx < g.width; ++gx) {
                const unsigned coverage = g.coverage[static_cast<std::size_t>(gy * g.width + gx)];
                const Point p{origin_.x + x + g.left + gx, origin_.y + y + g.top + gy};
                if (coverage != 0 && box.contains(p)) blend(p.x, p.y, colour, coverage);
            }
        }
        x += g.advance;
    }
    // Clipped glyphs advance too, so the next run can start here.
    return x;
}

}  // namespace simdesk
