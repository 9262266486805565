// Device contexts and bitmaps: what a window capture draws with.
//
// A window DC stands for a window's pixels; a memory DC draws into the bitmap
// selected into it (at first a 1x1 monochrome stock bitmap, so a bitmap made
// compatible with a fresh memory DC is monochrome, the classic mistake).
// Bitmaps keep 0x00RRGGBB pixels whatever their depth and convert on read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simdesk {

using GdiHandle = long long;

struct Bitmap {
    long long width = 0;
    long long height = 0;
    int bits = 32;  // 1, 16, 24 or 32
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
    GdiHandle selected_in = 0;          // the memory DC holding it, if any
    bool doomed = false;                // deleted while selected: goes when deselected
};

struct DeviceContext {
    bool memory = false;
    long long hwnd = 0;    // a window DC's window (0: the screen)
    GdiHandle bitmap = 0;  // a memory DC's bitmap; 0 the stock monochrome one
    bool client = false;   // GetDC's DC of a window: its client area (GetWindowDC's: the whole window)
};

class Gdi {
  public:
    // GetWindowDC, or with `client` GetDC; 0 is the screen.
    GdiHandle window_dc(long long hwnd, bool client = false);
    // ReleaseDC: false when `hdc` is not that window's DC.
    bool release_dc(long long hwnd, GdiHandle hdc);
    // CreateCompatibleDC: 0 for an unknown DC (0 means the screen).
    GdiHandle compatible_dc(GdiHandle hdc);
    bool delete_dc(GdiHandle hdc);
    // CreateCompatibleBitmap: the depth of what `hdc` draws on; 0 on failure.
    GdiHandle compatible_bitmap(GdiHandle hdc, long long width, long long height);
    // SelectObject of a bitmap into a memory DC: the previous one (its handle,
    // or the stock bitmap's), 0 on failure.
    GdiHandle select(GdiHandle hdc, GdiHandle bitmap);
    // DeleteObject: a bitmap still selected goes once deselected, as on
    // Windows NT; a stock object stays ("it is not harmful").
    bool delete_object(GdiHandle object);
    // CreateSolidBrush, of a 0x00RRGGBB colour.
    GdiHandle solid_brush(std::uint32_t colour);
    // GetStockObject: the stock brushes (WHITE_BRUSH .. NULL_BRUSH); 0 for the rest.
    static GdiHandle stock_object(int index);
    // A brush's colour; none for NULL_BRUSH or what is not a brush.
    std::optional<std::uint32_t> brush(GdiHandle handle) const;

    DeviceContext* dc(GdiHandle hdc);
    const DeviceContext* dc(GdiHandle hdc) const;
    int bitmap_depth(GdiHandle handle) const { return bitmaps_.at(handle).bits; }
    // A live bitmap by handle; null once deleted, even while still selected.
    Bitmap* bitmap(GdiHandle handle);
    // What a memory DC draws into: its bitmap (deleted or not), null for the stock one.
    Bitmap* drawn_into(const DeviceContext& dc);
    // GetBitmapBits: rows of `bits` per pixel, each padded to 16 bits.
    std::string bits(const Bitmap& bitmap) const;
    // A colour as a bitmap of `bits` per pixel holds it (5-6-5, or black and white).
    static std::uint32_t stored(int bits, std::uint32_t colour);
    static long long width_bytes(const Bitmap& bitmap) { return (bitmap.width * bitmap.bits + 15) / 16 * 2; }

    void set_screen_bits(int bits) { screen_bits_ = bits; }
    int screen_bits() const { return screen_bits_; }
    std::size_t dc_count() const { return dcs_.size(); }
    std::size_t bitmap_count() const { return bitmaps_.size(); }
    std::size_t brush_count() const { return brushes_.size(); }
    void reset();

    static constexpr GdiHandle kStockBitmap = 0x0185000F;  // the stock 1x1 monochrome bitmap
    static constexpr GdiHandle kStockBrushes = 0x01900010;  // WHITE_BRUSH's; the others follow
    // Larger bitmaps are refused, as an exhausted GDI heap would refuse them.
    static constexpr long long kLargestSide = 16384;
    static constexpr long long kLargestArea = 1LL << 26;

  private:
    GdiHandle next();

    std::map<GdiHandle, DeviceContext> dcs_;
    std::map<GdiHandle, Bitmap> bitmaps_;
    std::map<GdiHandle, std::uint32_t> brushes_;
    int screen_bits_ = 32;
    GdiHandle next_ = 0x01010010;  // never reused, even across resets
};

}  // namespace simdesk
