// gdi32's functions for ctypes (see export.hpp): device contexts and bitmaps,
// as the capture scripts that skip pywin32 make them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"

namespace {

using simdesk::exports::guarded;
using simdesk::exports::handle_pointer;
using simdesk::exports::handle_value;

simdesk::Desktop& d() { return simdesk::desktop(); }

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

}  // namespace

SIMDESK_EXPORT void* CreateCompatibleDC(void* hdc) {
    return guarded([hdc] { return handle_pointer(d().gdi().compatible_dc(handle_value(hdc))); });
}

SIMDESK_EXPORT int DeleteDC(void* hdc) {
    return guarded([hdc] { return d().gdi().delete_dc(handle_value(hdc)) ? 1 : 0; });
}

SIMDESK_EXPORT void* CreateCompatibleBitmap(void* hdc, int width, int height) {
    return guarded([=] { return handle_pointer(d().gdi().compatible_bitmap(handle_value(hdc), width, height)); });
}

SIMDESK_EXPORT void* SelectObject(void* hdc, void* object) {
    return guarded([=] { return handle_pointer(d().gdi().select(handle_value(hdc), handle_value(object))); });
}

SIMDESK_EXPORT int DeleteObject(void* object) {
    return guarded([object] { return d().gdi().delete_object(handle_value(object)) ? 1 : 0; });
}

SIMDESK_EXPORT int BitBlt(void* hdc, int x, int y, int cx, int cy, void* source, int x1, int y1, unsigned rop) {
    return guarded([=] {
        const bool done = d().bit_blt(handle_value(hdc), {x, y}, cx, cy, handle_value(source), {x1, y1}, rop);
        if (!done) simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
        return done ? 1 : 0;
    });
}

SIMDESK_EXPORT int GetDeviceCaps(void* hdc, int index) {
    return guarded([=] { return static_cast<int>(d().device_caps(handle_value(hdc), index)); });
}

// The device-dependent bits, rows padded to 16 bits; the bytes copied.
SIMDESK_EXPORT int GetBitmapBits(void* bitmap, int bytes, void* bits) {
    return guarded([=] {
        const simdesk::Bitmap* b = d().gdi().bitmap(handle_value(bitmap));
        if (b == nullptr || bytes < 0 || bits == nullptr) return 0;
        const std::string all = d().gdi().bits(*b);
        const std::size_t copied = std::min(all.size(), static_cast<std::size_t>(bytes));
        std::memcpy(bits, all.data(), copied);
        return static_cast<int>(copied);
    });
}

// GetDIBits into 24- or 32-bit BI_RGB rows, bottom-up (a positive height) or
// top-down (a negative one), from scan line `start` of the DIB; returns the
// lines copied. With no buffer, it fills in the header: all of it when
// biBitCount is 0, else the image size.
SIMDESK_EXPORT int GetDIBits(void* hdc, void* bitmap, unsigned start, unsigned lines, void* bits, void* info,
                             unsigned usage) {
    return guarded([=] {
        static_cast<void>(usage);  // DIB_RGB_COLORS or DIB_PAL_COLORS: no colour table at these depths
        const simdesk::Bitmap* b = d().gdi().bitmap(handle_value(bitmap));
        if (d().gdi().dc(handle_value(hdc)) == nullptr || b == nullptr || info == nullptr) return 0;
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
            simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);  // the other formats are not modelled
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
                        ? simdesk::Gdi::stored(b->bits, b->pixels[static_cast<std::size_t>(row * b->width + x)])
                        : 0;
                to[x * bytes_per_pixel] = static_cast<unsigned char>(colour);
                to[x * bytes_per_pixel + 1] = static_cast<unsigned char>(colour >> 8);
                to[x * bytes_per_pixel + 2] = static_cast<unsigned char>(colour >> 16);
            }
        }
        return static_cast<int>(copied);
    });
}

