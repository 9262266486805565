// A picture of the bound window: the window paints itself into an off-screen
// bitmap, whose bits become an image cropped to a box on the screen.
#include "win32/win32.hpp"
#include "module/module.hpp"
#include "platform/environment.hpp"
#include "platform/windows.hpp"
#include "runtime/finally.hpp"

namespace brelvo::win32 {
namespace {

// PrintWindow's flags from BRV_MODE: 0 unless it holds a number (blanks around it allowed).
py::Ref print_mode(py::Call& call) {
    py::Ref mode = py::integer(0);
    py::suppress(PyExc_Exception, [&] { mode = py::Ref::steal(PyNumber_Long(environment::getenv(call, "BRV_MODE"))); });
    return mode;
}

// The bits are decoded as blue, green, red and a filler byte per pixel; any
// other layout would come out as a garbled picture, so it is refused.
void require_32_bits_per_pixel(py::Borrowed info) {
    py::Ref bits = info.item(py::name("bmBitsPixel"));
    if (bits.compare(py::integer(32), Py_EQ).truthy()) return;
    PyErr_Format(PyExc_ValueError, "cannot capture a bitmap of %S bits per pixel; 32 are needed", bits.ptr());
    throw py::Error{};
}

// The whole window, painted by itself into a bitmap of its size. What was
// created is released, last first, however this ends.
py::Ref paint_window(py::Call& call, py::Borrowed self, py::Borrowed width, py::Borrowed height) {
    py::Ref image;
    py::with_cleanups([&](py::Cleanups& releases) {
        py::Ref window_dc = call.global("win32gui").attr("GetWindowDC")({self.attr("hwnd")});
        releases.push([&call, self, handle = py::Ref::borrow(window_dc)] {
            call.global("win32gui").attr("ReleaseDC")({self.attr("hwnd"), handle});
        });
        py::Ref dc = call.global("win32ui").attr("CreateDCFromHandle")({window_dc});
        releases.push([dc = py::Ref::borrow(dc)] { dc.attr("DeleteDC")(); });
        py::Ref memory_dc = dc.attr("CreateCompatibleDC")();
        releases.push([memory_dc = py::Ref::borrow(memory_dc)] { memory_dc.attr("DeleteDC")(); });
        py::Ref bitmap = call.global("win32ui").attr("CreateBitmap")();
        bitmap.attr("CreateCompatibleBitmap")({dc, width, height});
        releases.push([&call, bitmap = py::Ref::borrow(bitmap)] {
            call.global("win32gui").attr("DeleteObject")({bitmap.attr("GetHandle")()});
        });
        memory_dc.attr("SelectObject")({bitmap});

        py::Ref mode = print_mode(call);
        windows::user32(call).attr("PrintWindow")({self.attr("hwnd"), memory_dc.attr("GetSafeHdc")(), mode});
        py::Ref info = bitmap.attr("GetInfo")();
        require_32_bits_per_pixel(info);
        py::Ref bits = bitmap.attr("GetBitmapBits")({true});
        image = call.global("Image").attr("frombuffer")(
            {"RGB", py::tuple({info.item(py::name("bmWidth")), info.item(py::name("bmHeight"))}), bits, "raw",
             "BGRX", 0, 1});
    });
    return image;
}

py::Ref capture(py::Call& call) {
    py::Borrowed self = call[0];
    auto [left, top, right, bottom] = py::unpack<4>(call.global("win32gui").attr("GetWindowRect")({self.attr("hwnd")}));
    py::Ref width = right.sub(left);
    py::Ref height = bottom.sub(top);
    py::Ref image = paint_window(call, self, width, height);
    // The box is on the screen; the image starts at the window's top-left corner.
    auto [box_left, box_top, box_right, box_bottom] = py::unpack<4>(call[1]);
    py::Ref crop_box = py::tuple({box_left.sub(left), box_top.sub(top), box_right.sub(left), box_bottom.sub(top)});
    return image.attr("crop")({crop_box});
}

}  // namespace

const py::FunctionSpec capture_spec{"capture", nullptr, {{"self"}, {"bbox"}}, capture};

}  // namespace brelvo::win32
