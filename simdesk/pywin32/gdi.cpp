// Device contexts and bitmaps (win32gui's calls, and win32ui's under its
// objects), and what a window shows.
#include "face.hpp"

namespace simdesk::face {

namespace {

// 0 for an unknown window, as pywin32's GetWindowDC answers.
py::Ref GetWindowDC(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowDC", a, n, 1, 1);
    return py::integer(api::GetWindowDC(args.hwnd(0)));
}

// Fails differently from GetWindowDC above: the result passes through checked, so a failure
// reaches the script as an exception, not as a handle of 0.
py::Ref GetDC(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDC", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    return py::integer(checked("GetDC", [&] { return api::GetDC(hwnd); }));
}

// Copies a rectangle between two device contexts. The arguments are converted one by one in the
// order of the C call, all before it is made, so a bad one raises with nothing drawn yet.
py::Ref BitBlt(PyObject* const* a, Py_ssize_t n) {
    Args args("BitBlt", a, n, 9, 9);
    const GdiHandle dest = args.hwnd(0);
    const auto x = static_cast<int>(args.int32(1)), y = static_cast<int>(args.int32(2));
    const auto cx = static_cast<int>(args.int32(3)), cy = static_cast<int>(args.int32(4));
    const GdiHandle source = args.hwnd(5);
    const auto x1 = static_cast<int>(args.int32(6)), y1 = static_cast<int>(args.int32(7));
    // The raster operation is a full 32-bit DWORD, not an int: SRCCOPY, for one, is 0x00CC0020.
    const unsigned rop = args.dword(8);
    checked("BitBlt", [&] { return api::BitBlt(dest, x, y, cx, cy, source, x1, y1, rop); });
    return py::none();
}

// The value goes back as it is, without checked, because 0 can be a proper answer for an index.
py::Ref GetDeviceCaps(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDeviceCaps", a, n, 2, 2);
    const GdiHandle hdc = args.hwnd(0);
    const auto index = static_cast<int>(args.int32(1));
    return py::integer(api::GetDeviceCaps(hdc, index));
}

// A COLORREF keeps red in its low byte, so pure red reads as 255 and pure blue as 0xFF0000. That
// is the reverse of the 0xRRGGBB order in which paint() stores a window's pixels.
py::Ref GetPixel(PyObject* const* a, Py_ssize_t n) {
    Args args("GetPixel", a, n, 3, 3);
    const GdiHandle hdc = args.hwnd(0);
    const auto x = static_cast<int>(args.int32(1)), y = static_cast<int>(args.int32(2));
    return py::integer(api::GetPixel(hdc, x, y));
}

// The window comes first and the DC second, as in the C call. Failure is the returned 0, not an
// exception.
py::Ref ReleaseDC(PyObject* const* a, Py_ssize_t n) {
    Args args("ReleaseDC", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const GdiHandle hdc = args.hwnd(1);
    return py::integer(api::ReleaseDC(hwnd, hdc));
}

// Returns None and raises on failure, whereas DeleteDC hands its 0 or 1 back to the script.
py::Ref DeleteObject(PyObject* const* a, Py_ssize_t n) {
    Args args("DeleteObject", a, n, 1, 1);
    const GdiHandle object = args.hwnd(0);
    checked("DeleteObject", [&] { return api::DeleteObject(object); });
    return py::none();
}

py::Ref CreateCompatibleDC(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateCompatibleDC", a, n, 1, 1);
    return py::integer(api::CreateCompatibleDC(args.hwnd(0)));
}

py::Ref DeleteDC(PyObject* const* a, Py_ssize_t n) {
    Args args("DeleteDC", a, n, 1, 1);
    return py::integer(api::DeleteDC(args.hwnd(0)));
}

// A failure here is a returned 0, so the script has to test the handle before it selects or reads
// the bitmap.
py::Ref CreateCompatibleBitmap(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateCompatibleBitmap", a, n, 3, 3);
    const GdiHandle hdc = args.hwnd(0);
    const auto width = static_cast<int>(args.int32(1)), height = static_cast<int>(args.int32(2));
    return py::integer(api::CreateCompatibleBitmap(hdc, width, height));
}

// The handle returned is the one that was selected before. A script keeps it to select it back,
// which also matters for deletion, since a bitmap still selected goes only once deselected.
py::Ref SelectObject(PyObject* const* a, Py_ssize_t n) {
    Args args("SelectObject", a, n, 2, 2);
    const GdiHandle hdc = args.hwnd(0);
    const GdiHandle object = args.hwnd(1);
    return py::integer(api::SelectObject(hdc, object));
}

// Turns a handle into the desktop's own bitmap, raising ValueError in the name of the calling
// function when there is none. The result is a reference, not a copy, so use it before anything
// can delete the bitmap.
const Bitmap& existing_bitmap(GdiHandle handle, const char* function) {
    const Bitmap* b = desktop().gdi().bitmap(handle);
    if (b == nullptr) {
        PyErr_Format(PyExc_ValueError, "%s(): no bitmap with handle %lld", function, handle);
        // The Python error is already set by PyErr_Format; the C++ exception only unwinds to
        // whoever returns to Python.
        throw py::Error{};
    }
    return *b;
}

// The bitmap's bits as GetBitmapBits returns them.
py::Ref GetBitmapBits(PyObject* const* a, Py_ssize_t n) {
    Args args("GetBitmapBits", a, n, 1, 1);
    const GdiHandle handle = args.hwnd(0);
    const Bitmap& b = existing_bitmap(handle, "GetBitmapBits");
    // The buffer is sized by bytes per row times rows: 400 bytes a row and 50 rows make 20000.
    // Going by width_bytes rather than the pixel count takes in whatever padding a row has.
    std::string bits(static_cast<std::size_t>(Gdi::width_bytes(b) * b.height), '\0');
    // Cuts the buffer to the number of bytes the call reports as copied. A report of 0 therefore
    // gives the script empty bytes, not an exception.
    bits.resize(static_cast<std::size_t>(api::GetBitmapBits(handle, static_cast<api::LONG>(bits.size()), bits.data())));
    // PyBytes_FromStringAndSize copies the bits and returns a new reference, which steal takes
    // over without counting it again.
    return py::Ref::steal(PyBytes_FromStringAndSize(bits.data(), static_cast<Py_ssize_t>(bits.size())));
}

// The BITMAP structure, as win32ui's GetInfo gives it.
py::Ref GetObject(PyObject* const* a, Py_ssize_t n) {
    Args args("GetObject", a, n, 1, 1);
    const Bitmap& b = existing_bitmap(args.hwnd(0), "GetObject");
    py::Ref info = py::dict();
    py::set_item(info, "bmType", py::integer(0));
    py::set_item(info, "bmWidth", py::integer(b.width));
    py::set_item(info, "bmHeight", py::integer(b.height));
    // The same row size that GetBitmapBits uses for its buffer, so a script can step through those
    // bytes row by row with this value.
    py::set_item(info, "bmWidthBytes", py::integer(Gdi::width_bytes(b)));
    // One plane means that a pixel is a single packed value of bmBitsPixel bits.
    py::set_item(info, "bmPlanes", py::integer(1));
    py::set_item(info, "bmBitsPixel", py::integer(b.bits));
    return info;
}

// The colour is a COLORREF, low byte red: 0x0000FF makes a red brush and 0xFF0000 a blue one.
py::Ref CreateSolidBrush(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateSolidBrush", a, n, 1, 1);
    return py::integer(api::CreateSolidBrush(args.dword(0)));
}

py::Ref GetStockObject(PyObject* const* a, Py_ssize_t n) {
    Args args("GetStockObject", a, n, 1, 1);
    const GdiHandle handle = api::GetStockObject(static_cast<int>(args.int32(0)));
    // Raised rather than returned as 0, so a script that asks for a stock pen or font stops here
    // and does not go on with a null handle.
    if (handle == 0) py::raise(PyExc_NotImplementedError, "the simulated desktop has the stock brushes only");
    return py::integer(handle);
}

py::Ref PrintWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("PrintWindow", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const GdiHandle hdc = args.hwnd(1);
    const unsigned flags = args.dword(2);
    return py::integer(api::PrintWindow(hwnd, hdc, flags));
}

}  // namespace

namespace scene {

namespace {

// An application paints its client area: RGB bytes, `width` pixels a row.
py::Ref paint(PyObject* const* a, Py_ssize_t n) {
    Args args("paint", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    // Held as long long so that 3 * width below cannot overflow: the largest int32 gives about
    // 6.4e9, too much for an int.
    const long long width = args.int32(1);
    if (!PyBytes_Check(args[2])) py::raise(PyExc_TypeError, "paint() takes the pixels as bytes");
    const auto size = PyBytes_GET_SIZE(args[2].ptr());
    // The test for a width of 0 or less has to come first, as the remainder would otherwise divide
    // by zero. With a width of 4 a row takes 12 bytes, so 36 bytes pass as three rows and 30 are
    // refused. Empty bytes pass too and leave an empty surface.
    if (width <= 0 || size % (3 * width) != 0) py::raise(PyExc_ValueError, "paint() takes whole rows of RGB pixels");
    // The window is looked up after the pixels have been checked, so a refused call leaves its old
    // surface as it was.
    Window& w = known(hwnd);
    const auto* rgb = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(args[2].ptr()));
    // One element per pixel. No height is stored: it follows from the surface's size and
    // surface_width, so the two must change together.
    w.surface.resize(static_cast<std::size_t>(size / 3));
    // Packs three bytes into 0x00RRGGBB: 0x12, 0x34, 0x56 become 0x123456. The bytes are read as
    // unsigned char because a signed one above 127 would spread its sign over the other colours.
    for (std::size_t i = 0; i < w.surface.size(); ++i)
        w.surface[i] = static_cast<std::uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    w.surface_width = width;
    return py::none();
}

// What PrintWindow would draw: (width, height, RGB bytes).
py::Ref surface(PyObject* const* a, Py_ssize_t n) {
    Args args("surface", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const bool client_only = args[1].truthy();
    const Window& w = known(hwnd);
    const Rect area = client_only ? desktop().client_rect(w) : desktop().window_rect(w);
    // Refuses the size before render() allocates anything for it. The sides are tested first, so
    // the area is multiplied out only for sides within the limit.
    if (area.width() > Gdi::kLargestSide || area.height() > Gdi::kLargestSide ||
        area.width() * area.height() > Gdi::kLargestArea)
        py::raise(PyExc_ValueError, "the window is larger than any bitmap that could show it");
    // render() reports the size it drew through these two, and they go into the result beside the
    // pixels.
    long long width = 0, height = 0;
    const std::vector<std::uint32_t> pixels =
        desktop().render(w, client_only, Gdi::kLargestSide, Gdi::kLargestSide, width, height);
    std::string rgb(pixels.size() * 3, '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Undoes the packing in paint(). Each cast keeps the low 8 bits only: for 0x123456 the
        // shifts give 0x12, 0x1234 and 0x123456, stored as 0x12, 0x34 and 0x56.
        rgb[3 * i] = static_cast<char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<char>(pixels[i]);
    }
    return py::tuple({width, height, py::Ref::steal(PyBytes_FromStringAndSize(rgb.data(), static_cast<Py_ssize_t>(rgb.size())))});
}

// Accepts 2, 3 or 4 bytes a pixel. Any other depth, such as 8, raises and leaves the screen's
// depth unchanged.
py::Ref set_color_depth(PyObject* const* a, Py_ssize_t n) {
    Args args("set_color_depth", a, n, 1, 1);
    const long long bits = args.int32(0);
    if (bits != 16 && bits != 24 && bits != 32) py::raise(PyExc_ValueError, "the colour depth must be 16, 24 or 32");
    desktop().gdi().set_screen_bits(static_cast<int>(bits));
    return py::none();
}

// Counts of live DCs and bitmaps, in that order. Taken before and after a piece of work, they show
// whether it left handles undeleted.
py::Ref gdi_objects(PyObject* const* a, Py_ssize_t n) {
    Args args("gdi_objects", a, n, 0, 0);
    const Gdi& gdi = desktop().gdi();
    return py::tuple({static_cast<long long>(gdi.dc_count()), static_cast<long long>(gdi.bitmap_count())});
}

}  // namespace

}  // namespace scene

namespace {

// The host's fonts, through Pillow: simdesk._fonts draws each glyph.
class PillowFonts final : public FontSource {
  public:
    // Asks the Python function for one character at one size and copies its answer into a Glyph.
    // Both None and a Python error end as nullopt, so text drawing carries on without the font.
    std::optional<Glyph> glyph(char32_t c, int size) override {
        try {
            // Imported at the first glyph and then kept. If the import fails draw_ stays empty,
            // and the next glyph tries again.
            if (!draw_) draw_ = py::import("simdesk._fonts").attr("glyph");
            // The 4-byte kind lets characters beyond 0xFFFF through as one unit. The length passed
            // is 1, so the closing 0 is not part of the string.
            const char32_t text[] = {c, 0};
            py::Ref ch = py::Ref::steal(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text, 1));
            py::Ref drawn = draw_({ch, static_cast<long long>(size)});
            if (drawn.is_none()) return std::nullopt;
            const auto [advance, left, top, width, height, coverage] = py::unpack<6>(drawn);
            Glyph g{advance.as_long(), left.as_long(), top.as_long(), width.as_long(), height.as_long(), {}};
            // Coverage is one byte per pixel, so a glyph of 8 by 12 must bring exactly 96. The
            // check guards the copy below, which reads that many bytes whatever the object holds.
            if (!PyBytes_Check(coverage) || PyBytes_GET_SIZE(coverage.get()) != g.width * g.height)
                py::raise(PyExc_ValueError, "a glyph's coverage must be width * height bytes");
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(coverage.get()));
            // Copied, because the Python bytes may be freed once drawn goes out of scope.
            g.coverage.assign(bytes, bytes + g.width * g.height);
            return g;
        } catch (const py::Error&) {
            // No font draws it (no Pillow, no font file): the desktop's box stands in.
            PyErr_Clear();
            return std::nullopt;
        }
    }
    // release() gives the reference up without dropping it, so no Python object is freed in this
    // destructor; the graveyard holds it from here on. draw_ may still be empty, when no glyph was
    // ever asked for or the import failed.
    ~PillowFonts() override { graveyard().push_back(draw_.release()); }

  private:
    // The Python glyph function, empty until the first successful import.
    py::Ref draw_;
};

}  // namespace

// The desktop's fonts take ownership of the source. Nothing is imported yet, so this works on a
// host without Pillow.
void install_fonts() { desktop().fonts().set_source(std::make_unique<PillowFonts>()); }

// Ties each Python name to its wrapper. CPython reads the table up to the all-null entry, so new
// functions go above it. The scene functions carry no docstring.
PyMethodDef gdi_methods[] = {
    method<GetWindowDC>("GetWindowDC", "GetWindowDC(hwnd) -> hdc or 0"),
    method<GetDC>("GetDC", "GetDC(hwnd) -> hdc of the client area; 0 the screen"),
    method<BitBlt>("BitBlt", "BitBlt(hdc, x, y, cx, cy, hdc_src, x1, y1, rop); SRCCOPY, what the source shows"),
    method<GetDeviceCaps>("GetDeviceCaps", "GetDeviceCaps(hdc, index) -> value"),
    method<GetPixel>("GetPixel", "GetPixel(hdc, x, y) -> COLORREF, or CLR_INVALID outside what the DC draws on"),
    method<ReleaseDC>("ReleaseDC", "ReleaseDC(hwnd, hdc) -> 0/1"),
    method<DeleteObject>("DeleteObject", "DeleteObject(handle); a selected bitmap goes once deselected"),
    method<CreateCompatibleDC>("CreateCompatibleDC", "CreateCompatibleDC(hdc) -> memory hdc or 0"),
    method<DeleteDC>("DeleteDC", "DeleteDC(hdc) -> 0/1"),
    method<CreateCompatibleBitmap>("CreateCompatibleBitmap", "CreateCompatibleBitmap(hdc, w, h) -> handle or 0"),
    method<SelectObject>("SelectObject", "SelectObject(hdc, bitmap) -> previous bitmap or 0"),
    method<GetBitmapBits>("GetBitmapBits", "GetBitmapBits(bitmap) -> bytes"),
    method<GetObject>("GetObject", "GetObject(bitmap) -> the BITMAP fields as a dict"),
    method<PrintWindow>("PrintWindow", "PrintWindow(hwnd, hdc, flags) -> 0/1"),
    method<CreateSolidBrush>("CreateSolidBrush", "CreateSolidBrush(colorref) -> brush"),
    method<GetStockObject>("GetStockObject", "GetStockObject(index) -> a stock brush"),
    method<scene::paint>("paint", nullptr),
    method<scene::surface>("surface", nullptr),
    method<scene::set_color_depth>("set_color_depth", nullptr),
    method<scene::gdi_objects>("gdi_objects", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
