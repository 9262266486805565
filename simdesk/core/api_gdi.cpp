// Device contexts, bitmaps and capture (api.hpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "api.hpp"
#include "errors.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

// BITMAPINFOHEADER, as wingdi.h lays it out.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

constexpr std::uint32_t BI_RGB = 0;

// A DIB's rows are padded to 32 bits.
long long dib_stride(long long width, int bits) { return (width * bits + 31) / 32 * 4; }

// A DC of an existing window, or the screen's (no window).
HDC window_dc(HWND hwnd, bool client) {
    if (hwnd != 0 && d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return d().gdi().window_dc(hwnd, client);
}

}  // namespace

HDC GetDC(HWND hwnd) { return window_dc(hwnd, true); }

HDC GetWindowDC(HWND hwnd) { return window_dc(hwnd, false); }

int ReleaseDC(HWND hwnd, HDC hdc) { return d().gdi().release_dc(hwnd, hdc) ? 1 : 0; }

HDC CreateCompatibleDC(HDC hdc) { return d().gdi().compatible_dc(hdc); }

BOOL DeleteDC(HDC hdc) { return d().gdi().delete_dc(hdc) ? 1 : 0; }

HGDIOBJ CreateCompatibleBitmap(HDC hdc, int width, int height) { return d().gdi().compatible_bitmap(hdc, width, height); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) { return d().gdi().select(hdc, object); }

BOOL DeleteObject(HGDIOBJ object) {
    if (d().gdi().delete_object(object)) return 1;
    set_last_error(ERROR_INVALID_HANDLE);
    return 0;
}

// SRCCOPY (CAPTUREBLT allowed); another raster operation, or a DC that cannot
// be drawn on or read, fails with ERROR_INVALID_PARAMETER.
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop) {
    if (d().bit_blt(dest, {x, y}, cx, cy, source, {x1, y1}, rop)) return 1;
    set_last_error(ERROR_INVALID_PARAMETER);
    return 0;
}

int GetDeviceCaps(HDC hdc, int index) { return static_cast<int>(d().device_caps(hdc, index)); }

// "If the pixel is outside of the current clipping region, the return
// value is CLR_INVALID", with no error: outside a memory DC's bitmap, a
// window DC's window (or client area), the virtual screen. A window's or the
// screen's DC gives what is on screen there, as BitBlt copies it (at the
// screen's colour depth).
COLORREF GetPixel(HDC hdc, int x, int y) {
    constexpr COLORREF kInvalid = 0xFFFFFFFF;
    Gdi& gdi = d().gdi();
    const DeviceContext* dc = gdi.dc(hdc);
    if (dc == nullptr) return kInvalid;
    if (dc->memory) {
        const Bitmap* bitmap = gdi.drawn_into(*dc);
        if (bitmap == nullptr || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return kInvalid;
        return static_cast<COLORREF>(from_colorref(bitmap->pixels[static_cast<std::size_t>(y * bitmap->width + x)]));
    }
    const std::optional<Rect> area = d().dc_area(*dc);
    if (!area) return kInvalid;
    const bool inside = dc->hwnd == 0 ? area->contains({x, y}) : x >= 0 && y >= 0 && x < area->width() && y < area->height();
    if (!inside) return kInvalid;
    const GdiHandle memory = gdi.compatible_dc(hdc);
    const GdiHandle pixel = gdi.compatible_bitmap(hdc, 1, 1);
    const GdiHandle old = gdi.select(memory, pixel);
    d().bit_blt(memory, {0, 0}, 1, 1, hdc, {x, y}, win32::SRCCOPY);
    const std::uint32_t colour = gdi.bitmap(pixel)->pixels[0];
    gdi.select(memory, old);
    gdi.delete_object(pixel);
    gdi.delete_dc(memory);
    return static_cast<COLORREF>(from_colorref(colour));
}

HGDIOBJ CreateSolidBrush(COLORREF colour) { return d().gdi().solid_brush(from_colorref(colour)); }

BOOL PrintWindow(HWND hwnd, HDC hdc, UINT flags) { return d().print_window(hwnd, hdc, flags) ? 1 : 0; }

// The program's own module is at the image base of a 64-bit executable.
std::uintptr_t GetModuleHandleW(LPCWSTR name) {
    if (name == nullptr) return 0x140000000;
    set_last_error(ERROR_MOD_NOT_FOUND);
    return 0;
}

// The device-dependent bits, rows padded to 16 bits; the bytes copied.
LONG GetBitmapBits(HGDIOBJ bitmap, LONG bytes, void* bits) {
    const Bitmap* b = d().gdi().bitmap(bitmap);
    if (b == nullptr || bytes < 0 || bits == nullptr) return 0;
    const std::string all = d().gdi().bits(*b);
    const std::size_t copied = std::min(all.size(), static_cast<std::size_t>(bytes));
    std::memcpy(bits, all.data(), copied);
    return static_cast<int>(copied);
}

// GetDIBits into 24- or 32-bit BI_RGB rows, bottom-up (a positive height) or
// top-down (a negative one), from scan line `start` of the DIB; returns the
// lines copied. With no buffer, it fills in the header: all of it when
// biBitCount is 0, else the image size.
int GetDIBits(HDC hdc, HGDIOBJ bitmap, UINT start, UINT lines, void* bits, void* info, UINT usage) {
    static_cast<void>(usage);  // DIB_RGB_COLORS or DIB_PAL_COLORS: no colour table at these depths
    const Bitmap* b = d().gdi().bitmap(bitmap);
    if (d().gdi().dc(hdc) == nullptr || b == nullptr || info == nullptr) return 0;
    BitmapInfoHeader header;
    std::memcpy(&header, info, sizeof header);
    if (header.biSize < sizeof header) return 0;
    if (bits == nullptr) {
        if (header.biBitCount == 0) {
            header.biWidth = static_cast<std::int32_t>(b->width);
            header.biHeight = static_cast<std::int32_t>(b->height);
            header.biPlanes = 1;
            header.biBitCount = static_cast<std::uint16_t>(b->bits);
            header.biCompression = BI_RGB;
        }
        const long long rows = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
        header.biSizeImage = static_cast<std::uint32_t>(dib_stride(header.biWidth, header.biBitCount) * rows);
        std::memcpy(info, &header, sizeof header);
        return 1;
    }
    if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight == 0) {
        set_last_error(ERROR_INVALID_PARAMETER);  // the other formats are not modelled
        return 0;
    }
    const bool top_down = header.biHeight < 0;
    const long long height = top_down ? -static_cast<long long>(header.biHeight) : header.biHeight;
    const long long width = header.biWidth, stride = dib_stride(width, header.biBitCount);
    const int bytes_per_pixel = header.biBitCount / 8;
    auto* out = static_cast<unsigned char*>(bits);
    long long copied = 0;
    for (long long line = start; line < static_cast<long long>(start) + lines && line < height; ++line, ++copied) {
        const long long row = top_down ? line : height - 1 - line;  // from the bitmap's top
        unsigned char* to = out + copied * stride;
        std::memset(to, 0, static_cast<std::size_t>(stride));
        for (long long x = 0; x < width; ++x) {
            const std::uint32_t colour =
                x < b->width && row < b->height
                    ? Gdi::stored(b->bits, b->pixels[static_cast<std::size_t>(row * b->width + x)])
                    : 0;
            to[x * bytes_per_pixel] = static_cast<unsigned char>(colour);
            to[x * bytes_per_pixel + 1] = static_cast<unsigned char>(colour >> 8);
            to[x * bytes_per_pixel + 2] = static_cast<unsigned char>(colour >> 16);
        }
    }
    return static_cast<int>(copied);
}

}  // namespace simdesk::api

