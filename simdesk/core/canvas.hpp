// Drawing into pixels: what the system and the standard controls paint with.
//
// A canvas is a window of a pixel buffer: an origin (where the painted
// window's (0, 0) falls) and a clip rectangle, both in the buffer's pixels.
// Text is laid out here from glyphs that a font source rasterises (the
// host's fonts, through the Python face); without one, a glyph is a box.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "types.hpp"

namespace simdesk {

// One character's picture: coverage 0..255 in a box placed `left`/`top`
// pixels from the pen (on the line's top), and how far it moves the pen.
struct Glyph {
    long long advance = 0;
    long long left = 0;
    long long top = 0;
    long long width = 0;
    long long height = 0;
    std::vector<std::uint8_t> coverage;
};

class FontSource {
  public:
    virtual ~FontSource() = default;
    // None when the source cannot draw the character.
    virtual std::optional<Glyph> glyph(char32_t c, int size) = 0;
};

// The one font of the desktop, at the sizes it is used in, glyphs cached.
class Fonts {
  public:
    static constexpr int kControlSize = 13;  // controls' text
    static constexpr int kCaptionSize = 12;  // titles in caption bars

    void set_source(std::unique_ptr<FontSource> source);
    const Glyph& glyph(char32_t c, int size);
    // The height of a line of text and the width of a run of it.
    static long long line_height(int size) { return size + size / 4 + 2; }
    long long width(const Text& text, int size);

  private:
    std::unique_ptr<FontSource> source_;
    std::map<std::pair<int, char32_t>, Glyph> cache_;
};

class Canvas {
  public:
    Canvas(std::vector<Colour>& pixels, long long width, long long height)
        : pixels_(pixels), width_(width), height_(height), clip_{0, 0, width, height} {}

    // A canvas for a part of this one: `area` (in this canvas's coordinates)
    // becomes the origin, and drawing is clipped to it as well.
    Canvas within(const Rect& area) const;

    void fill(const Rect& r, Colour colour);
    // A one-pixel outline just inside `r`.
    void frame(const Rect& r, Colour colour);
    void pixel(long long x, long long y, Colour colour);
    // Text from the pen at (x, y), the top of its line, clipped to `bounds`
    // as well; returns the pen's x after it. Line breaks are not drawn.
    long long text(Fonts& fonts, long long x, long long y, const Text& text, Colour colour, int size,
                   const Rect& bounds);
    long long text(Fonts& fonts, long long x, long long y, const Text& text, Colour colour, int size) {
        return this->text(fonts, x, y, text, colour, size, clip_.moved(-origin_.x, -origin_.y));
    }
    // The canvas's own rectangle, in its coordinates.
    Rect bounds() const { return clip_.moved(-origin_.x, -origin_.y); }

  private:
    void blend(long long x, long long y, Colour colour, unsigned coverage);

    std::vector<Colour>& pixels_;
    long long width_;
    long long height_;
    Rect clip_;      // in buffer pixels
    Point origin_;   // in buffer pixels
};

}  // namespace simdesk
