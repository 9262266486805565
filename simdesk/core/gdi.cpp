// Device contexts, bitmaps, and windows drawn into them.
#include "gdi.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

// One counter serves device contexts, bitmaps and brushes, so a number handed out for one kind
// never turns up as another. delete_object relies on this when it tries its tables in turn.
GdiHandle Gdi::next() {
    next_ += 4;
    return next_;
}

// The window is only recorded here, not looked up. dc_area finds it afresh at each use, so a DC
// that outlives its window simply has no area. A hwnd of 0 stands for the whole screen.
GdiHandle Gdi::window_dc(long long hwnd, bool client) {
    const GdiHandle handle = next();
    dcs_[handle] = {false, hwnd, 0, client};
    return handle;
}

// The caller must name the window the DC was taken for. A mismatch, or a memory DC, returns false
// and leaves the DC in place; memory DCs go through delete_dc.
bool Gdi::release_dc(long long hwnd, GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    if (it == dcs_.end() || it->second.memory || it->second.hwnd != hwnd) return false;
    dcs_.erase(it);
    return true;
}

// The given DC is only checked for existence and nothing is copied from it; 0 is accepted without
// a check. The new DC starts with bitmap 0, which stands for the stock bitmap, so it counts as 1
// bit deep until a real one is selected.
GdiHandle Gdi::compatible_dc(GdiHandle hdc) {
    if (hdc != 0 && !dcs_.contains(hdc)) return 0;
    const GdiHandle handle = next();
    dcs_[handle] = {true, 0, 0};
    return handle;
}

bool Gdi::delete_dc(GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    if (it == dcs_.end()) return false;
    // This has to come before the erase, because select looks the DC up by its handle. It also
    // clears the bitmap's selected_in, which would otherwise name a dead DC and keep the bitmap
    // from being selected anywhere else. On a window's DC it does nothing.
    select(hdc, kStockBitmap);  // lets a doomed bitmap go
    dcs_.erase(it);
    return true;
}

GdiHandle Gdi::compatible_bitmap(GdiHandle hdc, long long width, long long height) {
    const DeviceContext* from = dc(hdc);
    // Each side is checked before the product is formed, so negative or huge sides never reach the
    // multiplication. A side of 0 passes and gives a bitmap with no pixels.
    if ((hdc != 0 && from == nullptr) || width < 0 || height < 0 || width > kLargestSide || height > kLargestSide ||
        width * height > kLargestArea)
        return 0;
    int depth = screen_bits_;
    // A memory DC passes on the depth of the bitmap it holds, so a DC fresh from compatible_dc
    // yields a 1-bit bitmap, while a window's DC or 0 yields the screen's depth. The lookup with
    // at() finds its entry because delete_object keeps a selected bitmap in the table.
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

// Keeps two links in step: the DC's bitmap and the bitmap's selected_in. A bitmap can be in one DC
// at a time, and a refused call changes nothing. The result is the handle held before, with
// kStockBitmap in place of the internal 0, so a caller can hand it back to restore the earlier
// state.
GdiHandle Gdi::select(GdiHandle hdc, GdiHandle handle) {
    DeviceContext* d = dc(hdc);
    if (d == nullptr || !d->memory) return 0;
    Bitmap* b = handle == kStockBitmap ? nullptr : bitmap(handle);
    // Selecting a bitmap again into the DC that already holds it is allowed: its selected_in is
    // cleared below and then set once more.
    if (handle != kStockBitmap && (b == nullptr || b->doomed || (b->selected_in != 0 && b->selected_in != hdc)))
        return 0;
    const GdiHandle previous = d->bitmap == 0 ? kStockBitmap : d->bitmap;
    if (d->bitmap != 0) {
        auto old = bitmaps_.find(d->bitmap);
        old->second.selected_in = 0;
        // The deletion that delete_object put off happens here, once no DC holds the bitmap. It
        // can't be the one being selected now, since a doomed bitmap was refused above.
        if (old->second.doomed) bitmaps_.erase(old);
    }
    d->bitmap = b == nullptr ? 0 : handle;
    if (b != nullptr) b->selected_in = hdc;
    return previous;
}

// Stock brushes report success but stay usable. A bitmap that is still selected is only marked
// doomed: its handle stops working for select and for a second delete, yet its DC can go on
// drawing into it until select lets it go.
bool Gdi::delete_object(GdiHandle object) {
    if (object >= kStockBrushes && object <= kStockBrushes + 5) return true;
    if (brushes_.erase(object) == 1) return true;
    auto it = bitmaps_.find(object);
    if (it == bitmaps_.end() || it->second.doomed) return false;
    if (it->second.selected_in != 0) {
        it->second.doomed = true;
    } else {
        bitmaps_.erase(it);
    }
    return true;
}

GdiHandle Gdi::solid_brush(std::uint32_t colour) {
    const GdiHandle handle = next();
    brushes_[handle] = colour;
    return handle;
}

// An index from 0 to 5 maps to consecutive handles, which brush and delete_object recognise by
// range, so stock brushes need no table entry.
GdiHandle Gdi::stock_object(int index) { return index >= 0 && index <= 5 ? kStockBrushes + index : 0; }

std::optional<std::uint32_t> Gdi::brush(GdiHandle handle) const {
    // WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH; NULL_BRUSH paints nothing.
    static constexpr std::uint32_t kStock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    // The range stops one short of the one in delete_object: index 5, NULL_BRUSH, has no colour,
    // so it falls through to the table and comes back as nullopt.
    if (handle >= kStockBrushes && handle < kStockBrushes + 5) return kStock[handle - kStockBrushes];
    auto it = brushes_.find(handle);
    if (it == brushes_.end()) return std::nullopt;
    return it->second;
}

DeviceContext* Gdi::dc(GdiHandle hdc) {
    auto it = dcs_.find(hdc);
    return it == dcs_.end() ? nullptr : &it->second;
}

const DeviceContext* Gdi::dc(GdiHandle hdc) const {
    auto it = dcs_.find(hdc);
    return it == dcs_.end() ? nullptr : &it->second;
}

// Finds a bitmap for callers that name it by handle. A doomed one counts as deleted, even while a
// DC still holds it.
Bitmap* Gdi::bitmap(GdiHandle handle) {
    auto it = bitmaps_.find(handle);
    return it == bitmaps_.end() || it->second.doomed ? nullptr : &it->second;
}

// Finds the bitmap through the DC that holds it, so unlike bitmap() it also returns a doomed one.
// Null means the stock bitmap is selected, which callers treat as drawing with no visible result.
Bitmap* Gdi::drawn_into(const DeviceContext& d) {
    auto it = bitmaps_.find(d.bitmap);
    return it == bitmaps_.end() ? nullptr : &it->second;
}

// Packs the stored 0xRRGGBB pixels into the bitmap's own depth, top row first. The buffer starts
// as zeros, so row padding and the fourth byte of 32-bit pixels stay 0.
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
                    // Pure red 0xFF0000 gives 31 << 11 = 0xF800, written low byte first as 00 F8.
                    const unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3);  // 5-6-5
                    row[2 * i] = static_cast<char>(v & 0xFF);
                    row[2 * i + 1] = static_cast<char>(v >> 8);
                    break;
                }
                default:  // 1: set for light pixels, the first pixel in the high bit
                    // The weights add up to 1000, so white scores 255000 and the threshold of
                    // 128000 is a grey level of 128. Pixel 10 lands in byte 1 under the mask 0x80
                    // >> 2 = 0x20; bits are only ever set, which relies on the zeroed buffer.
                    if (r * 299 + g * 587 + bl * 114 >= 128000) row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8)));
                    break;
            }
        }
    }
    return out;
}

// Reduces a colour to what a bitmap of this depth can hold, while keeping it in 0xRRGGBB form.
// Pixels read back then agree with what bits() packs, as both use the same shifts and the same
// threshold.
std::uint32_t Gdi::stored(int bits, std::uint32_t colour) {
    const unsigned r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    switch (bits) {
        case 16: {
            // 5-6-5, widened back as the display driver widens it: the top bits repeated.
            const unsigned r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
            // Repeating the top bits keeps the ends of the range exact: 31 becomes 248 | 7 = 255
            // and 0 stays 0. In between, 0x858585 gives r5 = 16, g6 = 33 and b5 = 16, and so
            // 0x848684.
            return (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
        }
        case 1: return r * 299 + g * 587 + b * 114 >= 128000 ? 0xFFFFFF : 0;
        default: return colour;
    }
}

// The tables are emptied together because DCs and bitmaps refer to each other by handle. The
// handle counter is left running, so a handle from before the reset doesn't come to name a new
// object.
void Gdi::reset() {
    dcs_.clear();
    bitmaps_.clear();
    brushes_.clear();
    screen_bits_ = 32;
}

// --- windows drawn ----------------------------------------------------------

// A class background: an HBRUSH, or a system colour given as COLOR_x + 1.
std::optional<Colour> Desktop::brush_colour(long long brush) const {
    // The offset of one leaves 0 free to mean no system colour: 1 is colour 0, and COLOR_WINDOW
    // (5) arrives as 6. Values outside the range are looked up as brush handles, and an unknown
    // one gives nullopt.
    if (brush > 0 && brush <= COLOR_3DLIGHT + 1) return sys_colour(static_cast<int>(brush - 1));
    return gdi_.brush(brush);
}

// Draws a window at the canvas's origin: its frame (a top-level window's in
// kFrameColor, with the title in the caption bar), its client area, then its
// visible children, bottom first, clipped to the client area.
void Desktop::draw(const Window& w, Canvas& canvas, const Rect& outer) {
    // Both rectangles come in screen coordinates; shifting by the outer corner makes them relative
    // to the canvas, whose origin is the window's corner.
    const Rect client = client_rect(w).moved(-outer.left, -outer.top);
    const Rect whole{0, 0, outer.width(), outer.height()};
    const Colour frame = w.parent == 0 ? kFrameColor : sys_colour(COLOR_BTNSHADOW);
    // Four strips make up the frame: top and bottom run the full width, left and right fill only
    // the height between them. The client area itself is left untouched.
    canvas.fill({0, 0, whole.right, client.top}, frame);
    canvas.fill({0, client.bottom, whole.right, whole.bottom}, frame);
    canvas.fill({0, client.top, client.left, client.bottom}, frame);
    canvas.fill({client.right, client.top, whole.right, client.bottom}, frame);
    // WS_CAPTION is made of two style bits, so the whole mask is compared; a window with only
    // WS_BORDER has no caption.
    if ((w.style & WS_CAPTION) == WS_CAPTION && !w.text.empty()) {
        // The smaller inset is taken as the border's thickness, and the caption band is what
        // remains of the top inset. With insets of 8 left and 31 top, the band runs from 8 to 31
        // and the title is centred in those 23 pixels.
        const long long side = std::min(w.insets.left, w.insets.top);
        const Rect band{w.insets.left, side, whole.right - w.insets.right, w.insets.top};
        const long long line = Fonts::line_height(Fonts::kCaptionSize);
        canvas.text(fonts_, band.left + 4, band.top + (band.height() - line) / 2, w.text, kCaptionText,
                    Fonts::kCaptionSize, band);
    }
    // Drawn after the frame strips, since the top strip reaches all the way down to the client
    // area and would paint over the bar.
    if (w.parent == 0 && menus_.bar(w.hwnd) != 0) draw_menu_bar(w, canvas, outer);
    Canvas inside = canvas.within(client);
    const Rect area{0, 0, client.width(), client.height()};
    if (w.control) {
        w.control->paint(*this, w, inside, area);
    } else {
        inside.fill(area, kClientColor);
        // The row count comes from the buffer's size, so an incomplete last row is not drawn; a
        // width of 0 is caught before the division. A surface smaller than the client area leaves
        // kClientColor around it, a larger one is cut.
        const long long rows = w.surface_width == 0 ? 0 : static_cast<long long>(w.surface.size()) / w.surface_width;
        for (long long y = 0; y < std::min(rows, area.bottom); ++y) {
            for (long long x = 0; x < std::min(w.surface_width, area.right); ++x)
                inside.pixel(x, y, w.surface[static_cast<std::size_t>(y * w.surface_width + x)]);
        }
    }
    // Children's rectangles are in screen coordinates too, so this needs the client area as it was
    // before the shift above.
    const Rect screen_client = client_rect(w);
    // The list holds the topmost child first, so walking it backwards lets higher siblings paint
    // over lower ones. Skipping a hidden child skips its descendants as well.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const Window& child = windows_.at(*it);
        if (!child.visible) continue;
        const Rect at = window_rect(child);
        Canvas place = inside.within(at.moved(-screen_client.left, -screen_client.top));
        draw(child, place, at);
    }
}

namespace {

// The text of an item as it shows: a mnemonic's '&' is not drawn ("&&" is one '&').
Text menu_label(const Text& text) {
    Text shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stepping past the '&' lets the next character be added as it is: "&File" shows as "File"
        // and "A && B" as "A & B". A lone '&' at the very end is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        if (text[i] == u'\t') break;  // an accelerator's text is shown in pop-up menus only
        shown.push_back(text[i]);
    }
    return shown;
}

}  // namespace

// Items left to right from the frame's inner edge, each its label's width
// and 6 pixels either side; a separator 6 pixels.
std::vector<Rect> Desktop::menu_bar_items(const Window& w) {
    // Rectangles are in screen coordinates, one for each menu item in order, separators included.
    // draw_menu_bar pairs them with the items by index, so no item may be left out here. A child
    // window or one without a menu gets an empty list.
    std::vector<Rect> rects;
    const Menu* bar = menus_.find(menus_.bar(w.hwnd));
    if (bar == nullptr || w.parent != 0) return rects;
    const Rect r = window_rect(w);
    const long long top = r.top + w.insets.top;
    long long x = r.left + w.insets.left;
    for (const MenuItem& item : bar->items) {
        // A label 30 pixels wide makes an item of 42; starting at x = 8 it covers 8 to 50, and the
        // next begins at 50.
        const long long width = (item.type & 0x800) ? 6 : fonts_.width(menu_label(item.text), Fonts::kControlSize) + 12;
        // One pixel shorter than the bar, so a highlight leaves the bar's bottom row in the menu
        // colour.
        rects.push_back({x, top, x + width, top + kMenuBar - 1});
        x += width;
    }
    return rects;
}

// The menu bar: COLOR_MENU, the items' labels in COLOR_MENUTEXT (COLOR_GRAYTEXT
// for a grayed or disabled one), a highlighted item in COLOR_HIGHLIGHT.
void Desktop::draw_menu_bar(const Window& w, Canvas& canvas, const Rect& outer) {
    const Menu* bar = menus_.find(menus_.bar(w.hwnd));
    const std::vector<Rect> items = menu_bar_items(w);
    const long long top = w.insets.top;
    canvas.fill({w.insets.left, top, outer.width() - w.insets.right, top + kMenuBar}, sys_colour(4));
    const long long line = Fonts::line_height(Fonts::kControlSize);
    // The list is empty when no menu was found, so bar is dereferenced only when it exists.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = bar->items[i];
        if (item.type & 0x800) continue;
        const Rect at = items[i].moved(-outer.left, -outer.top);
        const bool hilite = (item.state & 0x80) != 0;
        if (hilite) canvas.fill(at, sys_colour(COLOR_HIGHLIGHT));
        // Grayed or disabled wins over highlighted for the text, although the highlight behind it
        // is still painted.
        const Colour ink = (item.state & 0x3) ? sys_colour(COLOR_GRAYTEXT) : hilite ? sys_colour(COLOR_HIGHLIGHTTEXT) : sys_colour(7);
        canvas.text(fonts_, at.left + 6, at.top + (at.height() - line) / 2, menu_label(item.text), ink,
                    Fonts::kControlSize, at);
    }
}

// Draws one window and its children into a fresh buffer, without regard to what covers it on
// screen. width and height receive the size actually produced, cut to the limits given, and the
// pixels are packed row by row at that width.
std::vector<Colour> Desktop::render(const Window& w, bool client_only, long long max_width, long long max_height,
                                    long long& width, long long& height) {
    const Rect outer = window_rect(w);
    const Rect area = client_only ? client_rect(w) : outer;
    width = std::clamp(area.width(), 0LL, max_width);
    height = std::clamp(area.height(), 0LL, max_height);
    std::vector<Colour> pixels(static_cast<std::size_t>(width * height), kClientColor);
    Canvas canvas(pixels, width, height);
    // For the client area alone the window's origin lies outside the buffer: with the window at x
    // = 100 and its client area at 108, drawing starts at -8 and the frame falls off the edge.
    Canvas at_window = canvas.within(outer.moved(-area.left, -area.top));
    draw(w, at_window, outer);
    return pixels;
}

namespace {

// The screen as it shows now, over `area` (physical pixels): the shown
// top-level windows there, each drawn as PrintWindow draws it, the topmost
// seen; the desktop elsewhere, and black off every monitor.
class Screen {
  public:
    // Takes a snapshot: every layer is rendered here, and pixel() only reads the results. Layers
    // keep the z-order, topmost first. Windows that are not shown or lie outside `area` are
    // skipped before the costly rendering.
    Screen(Desktop& desktop, const Rect& area) : monitors_(desktop.monitors()) {
        for (Hwnd h : desktop.z_order()) {
            const Window& w = *desktop.find(h);
            const Rect rect = desktop.window_rect(w);
            if (!desktop.shown(w) || rect.intersect(area).empty()) continue;
            Layer layer{rect, {}, 0, false, 0, 255};
            // Key and opacity count only when the style is present and the attributes have been
            // set; otherwise the layer keeps the opaque defaults given above.
            if ((w.exstyle & win32::WS_EX_LAYERED) && w.layered.set) {
                layer.keyed = (w.layered.flags & win32::LWA_COLORKEY) != 0;
                layer.key = w.layered.key;
                if (w.layered.flags & win32::LWA_ALPHA) layer.alpha = w.layered.alpha;
            }
            long long height = 0;
            layer.pixels = desktop.render(w, false, Gdi::kLargestSide, Gdi::kLargestSide, layer.width, height);
            layers_.push_back(std::move(layer));
        }
    }

    Colour pixel(Point p) const { return pixel(p, 0); }

  private:
    struct Layer {
        Rect rect;
        std::vector<Colour> pixels;
        long long width;
        bool keyed;        // a layered window's colour key: those pixels are not drawn
        Colour key;
        unsigned alpha;    // a layered window's opacity, blended over what lies below
    };

    // What shows at `p` of the layers from `first` down: a layered window's
    // key colour lets what is below show, its opacity blends with it.
    Colour pixel(Point p, std::size_t first) const {
        for (std::size_t i = first; i < layers_.size(); ++i) {
            const Layer& layer = layers_[i];
            // The rendered size can be smaller than the window's rectangle because of the limits
            // passed to render, so both are checked. A point beyond the rendered part falls
            // through to the next layer.
            const long long x = p.x - layer.rect.left, y = p.y - layer.rect.top;
            if (!layer.rect.contains(p) || x >= layer.width ||
                y >= static_cast<long long>(layer.pixels.size()) / std::max(layer.width, 1LL))
                continue;
            const Colour colour = layer.pixels[static_cast<std::size_t>(y * layer.width + x)];
            // The key is matched exactly, before any blending, so a colour that is merely close to
            // it is drawn.
            if ((layer.keyed && colour == layer.key) || layer.alpha == 0) continue;
            if (layer.alpha == 255) return colour;
            // Recursion starts at the next layer down, so stacked translucent windows blend in
            // turn and the depth can't exceed the number of layers.
            return blend(colour, pixel(p, i + 1), layer.alpha);
        }
        return std::any_of(monitors_.begin(), monitors_.end(), [p](const Rect& m) { return m.contains(p); }) ? kDesktopColor
                                                                                                           : 0;
    }

    // Works channel by channel, adding 127 to round to nearest. 200 over 100 at alpha 64 is (12800
    // + 19100 + 127) / 255 = 125. The result can't exceed 255, so no channel spills into its
    // neighbour.
    static Colour blend(Colour over, Colour under, unsigned alpha) {
        Colour out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const unsigned a = over >> shift & 0xFF, b = under >> shift & 0xFF;
            out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
        }
        return out;
    }

    std::vector<Rect> monitors_;
    std::vector<Layer> layers_;
};

}  // namespace

// The area a DC shows, in the process's coordinates. nullopt means either a memory DC or a window
// that is gone, so bit_blt checks the memory flag first to tell them apart.
std::optional<Rect> Desktop::dc_area(const DeviceContext& dc) const {
    if (dc.memory) return std::nullopt;
    if (dc.hwnd == 0) return to_process(virtual_screen());
    const Window* w = find(dc.hwnd);
    if (w == nullptr) return std::nullopt;
    return to_process(dc.client ? client_rect(*w) : window_rect(*w));
}

// Copies into a memory DC from another memory DC or from the composed screen. Pixels outside the
// source or target are skipped, leaving the target's old content there, and the call still
// succeeds.
bool Desktop::bit_blt(GdiHandle dest, Point to, long long cx, long long cy, GdiHandle src, Point from, unsigned rop) {
    // CAPTUREBLT is masked out and changes nothing: layered windows are part of the screen image
    // with or without it.
    if ((rop & ~CAPTUREBLT) != SRCCOPY) return false;  // the other raster operations are not modelled
    const DeviceContext* target_dc = gdi_.dc(dest);
    const DeviceContext* source_dc = gdi_.dc(src);
    if (target_dc == nullptr || source_dc == nullptr || !target_dc->memory) return false;
    const std::optional<Rect> area = dc_area(*source_dc);
    if (!source_dc->memory && !area) return false;  // its window is gone
    Bitmap* target = gdi_.drawn_into(*target_dc);
    if (target == nullptr) return true;  // the stock bitmap: nothing to see
    const Bitmap* source = source_dc->memory ? gdi_.drawn_into(*source_dc) : nullptr;
    // What the source shows is read in the process's coordinates, from its origin.
    const Point origin = source_dc->memory || source_dc->hwnd == 0 ? Point{} : Point{area->left, area->top};
    const Point first = to_physical({origin.x + from.x, origin.y + from.y});
    const Point last = to_physical({origin.x + from.x + cx, origin.y + from.y + cy});
    // The region is converted to physical pixels because Screen works in them, and one extra pixel
    // on the right and bottom allows for rounding. A memory source needs no screen, so an empty
    // area keeps any window from being rendered.
    const Screen screen(*this, source_dc->memory ? Rect{} : Rect{first.x, first.y, last.x + 1, last.y + 1});
    for (long long j = 0; j < cy; ++j) {
        for (long long i = 0; i < cx; ++i) {
            const Point at{to.x + i, to.y + j}, seen{from.x + i, from.y + j};
            if (at.x < 0 || at.y < 0 || at.x >= target->width || at.y >= target->height) continue;
            std::uint32_t colour = 0;
            if (source_dc->memory) {
                if (source == nullptr || seen.x < 0 || seen.y < 0 || seen.x >= source->width || seen.y >= source->height)
                    continue;
                colour = source->pixels[static_cast<std::size_t>(seen.y * source->width + seen.x)];
            } else {
                // A window's DC has its origin at the window's (or client area's)
                // corner and shows nothing beyond it; the screen's is at the
                // primary monitor's corner. Either shows what is on screen there.
                const bool screen_dc = source_dc->hwnd == 0;
                if (!screen_dc && (seen.x < 0 || seen.y < 0 || seen.x >= area->width() || seen.y >= area->height()))
                    continue;
                // Each pixel is converted on its own, so when the process's coordinates are scaled
                // the copy samples physical pixels instead of averaging them.
                colour = screen.pixel(to_physical({origin.x + seen.x, origin.y + seen.y}));
            }
            // Reduced to the target's depth on the way in, so a 1-bit target ends up holding only
            // black and white.
            target->pixels[static_cast<std::size_t>(at.y * target->width + at.x)] = Gdi::stored(target->bits, colour);
        }
    }
    return true;
}

long long Desktop::device_caps(GdiHandle hdc, int index) const {
    const DeviceContext* dc = gdi_.dc(hdc);
    if (dc == nullptr) return 0;
    // The first monitor is taken as the primary one. DESKTOPHORZRES and DESKTOPVERTRES report its
    // physical size, while HORZRES and VERTRES go through metric().
    const Rect primary = monitors_.front();
    switch (index) {
        case HORZRES: return metric(SM_CXSCREEN);
        case VERTRES: return metric(SM_CYSCREEN);
        case BITSPIXEL:
            if (!dc->memory) return gdi_.screen_bits();
            // A memory DC reports the depth of its selected bitmap, so the answer changes with
            // select; the stock bitmap counts as 1 bit.
            return dc->bitmap == 0 ? 1 : gdi_.bitmap_depth(dc->bitmap);
        case PLANES: return 1;
        case LOGPIXELSX:
        // At a scale of 1.5 an aware process gets 144; an unaware one is told 96 whatever the
        // scale.
        case LOGPIXELSY: return dpi_aware_ ? std::llround(96 * scale_) : 96;
        case DESKTOPHORZRES: return primary.width();
        case DESKTOPVERTRES: return primary.height();
        default: return 0;
    }
}

// Renders the window itself instead of reading the screen, so windows covering it don't show and
// its layered key and opacity play no part. It isn't checked for visibility, so a hidden window
// can be printed too.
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
            // The two buffers have different row lengths: the target steps by its own width, the
            // rendered pixels by the width render returned.
            target.pixels[static_cast<std::size_t>(y * target.width + x)] =
                pixels[static_cast<std::size_t>(y * width + x)];
        }
    }
    return true;
}

}  // namespace simdesk
