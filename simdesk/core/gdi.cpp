// Device contexts, bitmaps, and windows drawn into them.
#include "gdi.hpp"

#include <algorithm>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

GdiHandle Gdi::next() {
    next_ += 4;
    return next_;
}

GdiHandle Gdi::window_dc(long long hwnd) {
    const GdiHandle handle = next();
    dcs_[handle] = {false, hwnd, 0};
    return handle;
}

bool Gdi::release_dc(long long hwnd, GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    if (it == dcs_.end() || it->second.memory || it->second.hwnd != hwnd) return false;
    dcs_.erase(it);
    return true;
}

GdiHandle Gdi::compatible_dc(GdiHandle hdc) {
    if (hdc != 0 && !dcs_.contains(hdc)) return 0;
    const GdiHandle handle = next();
    dcs_[handle] = {true, 0, 0};
    return handle;
}

bool Gdi::delete_dc(GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    if (it == dcs_.end()) return false;
    select(hdc, kStockBitmap);  // lets a doomed bitmap go
    dcs_.erase(it);
    return true;
}

GdiHandle Gdi::compatible_bitmap(GdiHandle hdc, long long width, long long height) {
    const DeviceContext* from = dc(hdc);
    if ((hdc != 0 && from == nullptr) || width < 0 || height < 0 || width > kLargestSide || height > kLargestSide ||
        width * height > kLargestArea)
        return 0;
    int depth = screen_bits_;
    if (from != nullptr && from->memory) depth = from->bitmap == 0 ? 1 : bitmaps_.at(from->bitmap).bits;
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bits = depth;
    b.pixels.assign(static_cast<std::size_t>(width * height), 0);  // black, as fresh bitmaps are
    const GdiHandle handle = next();
    bitmaps_.emplace(handle, std::move(b));
    return handle;
}

GdiHandle Gdi::select(GdiHandle hdc, GdiHandle handle) {
    DeviceContext* d = dc(hdc);
    if (d == nullptr || !d->memory) return 0;
    Bitmap* b = handle == kStockBitmap ? nullptr : bitmap(handle);
    if (handle != kStockBitmap && (b == nullptr || b->doomed || (b->selected_in != 0 && b->selected_in != hdc)))
        return 0;
    const GdiHandle previous = d->bitmap == 0 ? kStockBitmap : d->bitmap;
    if (d->bitmap != 0) {
        auto old = bitmaps_.find(d->bitmap);
        old->second.selected_in = 0;
        if (old->second.doomed) bitmaps_.erase(old);
    }
    d->bitmap = b == nullptr ? 0 : handle;
    if (b != nullptr) b->selected_in = hdc;
    return previous;
}

bool Gdi::delete_object(GdiHandle object) {
    auto it = bitmaps_.find(object);
    if (it == bitmaps_.end() || it->second.doomed) return false;
    if (it->second.selected_in != 0) {
        it->second.doomed = true;
    } else {
        bitmaps_.erase(it);
    }
    return true;
}

DeviceContext* Gdi::dc(GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    return it == dcs_.end() ? nullptr : &it->second;
}

Bitmap* Gdi::bitmap(GdiHandle handle) {
    auto it = bitmaps_.find(handle);
    return it == bitmaps_.end() || it->second.doomed ? nullptr : &it->second;
}

Bitmap* Gdi::drawn_into(const DeviceContext& d) {
    auto it = bitmaps_.find(d.bitmap);
    return it == bitmaps_.end() ? nullptr : &it->second;
}

std::string Gdi::bits(const Bitmap& b) const {
    const auto stride = static_cast<std::size_t>(width_bytes(b));
    std::string out(stride * static_cast<std::size_t>(b.height), '\0');
    for (long long y = 0; y < b.height; ++y) {
        char* row = out.data() + stride * static_cast<std::size_t>(y);
        for (long long x = 0; x < b.width; ++x) {
            const std::uint32_t p = b.pixels[static_cast<std::size_t>(y * b.width + x)];
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            const auto i = static_cast<std::size_t>(x);
            switch (b.bits) {
                case 32:
                    row[4 * i] = static_cast<char>(bl);
                    row[4 * i + 1] = static_cast<char>(g);
                    row[4 * i + 2] = static_cast<char>(r);
                    break;
                case 24:
                    row[3 * i] = static_cast<char>(bl);
                    row[3 * i + 1] = static_cast<char>(g);
                    row[3 * i + 2] = static_cast<char>(r);
                    break;
                case 16: {
                    const unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3);  // 5-6-5
                    row[2 * i] = static_cast<char>(v & 0xFF);
                    row[2 * i + 1] = static_cast<char>(v >> 8);
                    break;
                }
                default:  // 1: set for light pixels, the first pixel in the high bit
                    if (r * 299 + g * 587 + bl * 114 >= 128000) row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8)));
                    break;
            }
        }
    }
    return out;
}

void Gdi::reset() {
    dcs_.clear();
    bitmaps_.clear();
    screen_bits_ = 32;
}

// --- windows drawn ----------------------------------------------------------

std::vector<std::uint32_t> Desktop::render(const Window& w, bool client_only, long long max_width,
                                           long long max_height, long long& width, long long& height) const {
    const Rect outer = window_rect(w);
    const Rect client = client_rect(w);
    const Rect area = client_only ? client : outer;
    width = std::clamp(area.width(), 0LL, max_width);
    height = std::clamp(area.height(), 0LL, max_height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    const long long surface_height =
        w.surface_width == 0 ? 0 : static_cast<long long>(w.surface.size()) / w.surface_width;
    for (long long y = 0; y < height; ++y) {
        for (long long x = 0; x < width; ++x) {
            const Point p{area.left + x, area.top + y};
            std::uint32_t colour = kFrameColor;
            if (client.contains(p)) {
                const long long cx = p.x - client.left, cy = p.y - client.top;
                colour = cx < w.surface_width && cy < surface_height
                             ? w.surface[static_cast<std::size_t>(cy * w.surface_width + cx)]
                             : kClientColor;
            }
            pixels[static_cast<std::size_t>(y * width + x)] = colour;
        }
    }
    return pixels;
}

bool Desktop::print_window(Hwnd hwnd, GdiHandle hdc, unsigned flags) {
    const Window* w = find(hwnd);
    const DeviceContext* dc = gdi_.dc(hdc);
    if (w == nullptr || dc == nullptr || !dc->memory) return false;
    Bitmap* drawn = gdi_.drawn_into(*dc);
    if (drawn == nullptr) return true;  // the stock bitmap: nothing to see
    Bitmap& target = *drawn;
    long long width = 0, height = 0;
    const std::vector<std::uint32_t> pixels =
        render(*w, (flags & PW_CLIENTONLY) != 0, target.width, target.height, width, height);
    for (long long y = 0; y < height; ++y) {
        for (long long x = 0; x < width; ++x) {
            target.pixels[static_cast<std::size_t>(y * target.width + x)] =
                pixels[static_cast<std::size_t>(y * width + x)];
        }
    }
    return true;
}

}  // namespace simdesk
