// Windows: creation (the scene's and CreateWindowEx), destruction, the
// window tree, and lookups by class, title and control id.
#include <algorithm>
#include <stdexcept>

#include "desktop.hpp"
#include "text.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

constexpr Hwnd kHwndStep = 2;

// CreateWindowEx refused by the window itself (WM_NCCREATE or WM_CREATE):
// the call fails without an error code of its own.
constexpr unsigned kRefused = 0;

// Where and how large a window is when CW_USEDEFAULT asks the system.
constexpr Rect kDefaultRect{100, 100, 900, 700};

constexpr long long WS_CLIPSIBLINGS = 0x04000000;
constexpr long long kStyleStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;

}  // namespace

Hwnd Desktop::new_user_handle() {
    const Hwnd handle = next_hwnd_;
    next_hwnd_ += kHwndStep;
    return handle;
}

Hwnd Desktop::new_window(Window w) {
    w.hwnd = next_hwnd_;
    next_hwnd_ += kHwndStep;
    const Hwnd hwnd = w.hwnd;
    if (w.parent != 0) {
        // A new child goes to the bottom of its siblings: children are met in
        // the order they were created (GetWindow, EnumChildWindows).
        windows_.at(w.parent).children.push_back(hwnd);
    } else {
        z_order_.insert(z_order_.begin() + static_cast<std::ptrdiff_t>(top_of_band(w.topmost)), hwnd);
    }
    windows_.emplace(hwnd, std::move(w));
    return hwnd;
}

Hwnd Desktop::create(Text title, Text class_name, Rect rect, Insets insets, Show show, bool topmost, bool visible) {
    if (rect.width() < 0 || rect.height() < 0)
        throw std::invalid_argument("window rect must have right >= left and bottom >= top");
    if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0)
        throw std::invalid_argument("client insets must not be negative");
    Window w;
    w.text = std::move(title);
    w.class_name = std::move(class_name);
    w.normal = rect;
    w.insets = insets;
    w.show = show;
    w.topmost = topmost;
    w.visible = visible;
    w.style = WS_OVERLAPPEDWINDOW;
    const Hwnd hwnd = new_window(std::move(w));
    // A new application's window comes up in the foreground.
    if (visible && show != Show::minimized) activate(hwnd);
    return hwnd;
}

// The frame a style asks for: sizing frames 8 pixels wide (SM_CXSIZEFRAME
// and SM_CXPADDEDBORDER), fixed ones 3 (SM_CXFIXEDFRAME), a border 1, a
// client edge 2 more (SM_CXEDGE), a static edge 1, a caption 23 high
// (SM_CYCAPTION).
Insets frame_insets(long long style, long long exstyle) {
    long long side = 0;
    if (style & WS_THICKFRAME) {
        side = kSizeFrame + kPaddedBorder;
    } else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME)) {
        side = kFixedFrame;
    } else if (style & WS_BORDER) {
        side = kBorder;
    }
    if (exstyle & WS_EX_CLIENTEDGE) side += kEdge;
    if (exstyle & WS_EX_STATICEDGE) side += kBorder;
    const long long caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return {side, side + caption, side, side};
}

void Desktop::frame_for_style(Window& w) const { w.insets = frame_insets(w.style, w.exstyle); }

Hwnd Desktop::create_window(const CreateParams& p) {
    const WindowClass* cls = find_class(p.class_name, p.atom);
    if (cls == nullptr) throw Failure(ERROR_CANNOT_FIND_WND_CLASS);
    const bool child = (p.style & WS_CHILD) != 0;
    if (child && p.parent == 0) throw Failure(ERROR_TLW_WITH_WSCHILD);
    if (p.parent != 0 && find(p.parent) == nullptr) throw Failure(ERROR_INVALID_WINDOW_HANDLE);

    Window w;
    w.text = p.title;
    w.class_name = cls->name;
    w.atom = cls->atom;
    w.style = as_int32(p.style) & ~kStyleStateBits;
    // "If neither WS_CHILD nor WS_POPUP is given, the window is overlapped":
    // the system gives an overlapped window a caption (and clips its siblings).
    if ((w.style & (WS_CHILD | WS_POPUP)) == 0) w.style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w.exstyle = as_int32(p.exstyle) & ~WS_EX_TOPMOST;
    w.topmost = !child && (p.exstyle & WS_EX_TOPMOST) != 0;
    w.enabled = (p.style & WS_DISABLED) == 0;
    w.visible = false;  // shown once created
    // A child's parent; a top-level window's owner is always a top-level window.
    if (child) {
        w.parent = p.parent;
        w.id = p.menu;
    } else if (p.parent != 0) {
        w.owner = root(p.parent);
    }
    w.instance = p.instance;
    w.thread_id = p.thread_id;
    w.process_id = p.process_id;
    adopt_thread(p.thread_id);
    w.procedure = cls->procedure;
    w.built = true;
    frame_for_style(w);
    // CW_USEDEFAULT in x picks the position (and y is not read), in width the
    // size (and height is not read); a child given it gets zeros.
    const bool default_place = as_int32(p.x) == CW_USEDEFAULT, default_size = as_int32(p.width) == CW_USEDEFAULT;
    const long long x = default_place ? (child ? 0 : kDefaultRect.left) : p.x;
    const long long y = default_place ? (child ? 0 : kDefaultRect.top) : p.y;
    const long long width = default_size ? (child ? 0 : kDefaultRect.width()) : std::max(0LL, p.width);
    const long long height = default_size ? (child ? 0 : kDefaultRect.height()) : std::max(0LL, p.height);
    w.normal = {x, y, x + width, y + height};
    const Hwnd hwnd = new_window(std::move(w));
    // A top-level window's menu argument is its menu bar, there from WM_NCCREATE on.
    if (!child && p.menu != 0 && menus_.find(p.menu) != nullptr) menus_.set_bar(hwnd, p.menu);

    try {
        // WM_NCCREATE and WM_CREATE may refuse the window: "If an application
        // returns FALSE [-1 for WM_CREATE], CreateWindowEx returns NULL".
        if (notify(hwnd, {WM_NCCREATE, 0, 0}) == 0) {
            destroy(hwnd);
            throw Failure(kRefused);
        }
        if (find(hwnd) != nullptr && as_int32(notify(hwnd, {WM_CREATE, 0, 0})) == -1) {
            destroy(hwnd);
            throw Failure(kRefused);
        }
        if (find(hwnd) == nullptr) throw Failure(kRefused);  // destroyed while it was being created
        invalidate(hwnd);
        resized(hwnd);
        if (p.style & WS_DISABLED) notify(hwnd, {WM_ENABLE, 0, 0});
        if (p.style & WS_VISIBLE) {
            // "If WS_VISIBLE is specified, CreateWindow sends all the messages
            // required to activate and show the window."
            show_window(hwnd, (p.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                              : (p.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                         : SW_SHOW);
        }
    } catch (const Failure&) {
        throw;
    } catch (...) {
        // A procedure raised: the window goes without further messages.
        if (find(hwnd) != nullptr) destroy_tree(hwnd);
        throw;
    }
    return hwnd;
}

// DestroyWindow: "If the specified window is a parent or owner window,
// DestroyWindow automatically destroys the associated child or owned windows
// ... first ... and then the parent or owner window"; WM_DESTROY "is sent
// first to the window being destroyed and then to the child windows".
void Desktop::destroy_window(Hwnd hwnd, long long thread_id) {
    Window* w = find(hwnd);
    if (w == nullptr) throw Failure(ERROR_INVALID_WINDOW_HANDLE);
    // "A thread cannot use DestroyWindow to destroy a window created by a different thread."
    if (w->thread_id != thread_id) throw Failure(ERROR_ACCESS_DENIED);
    if (w->destroying) return;
    if (w->parent == 0) {
        std::vector<Hwnd> owned;
        for (const auto& [h, other] : windows_) {
            if (other.owner == hwnd) owned.push_back(h);
        }
        for (Hwnd h : owned) {
            if (const Window* o = find(h); o != nullptr) destroy_window(h, o->thread_id);
        }
    }
    w = find(hwnd);
    if (w == nullptr || w->destroying) return;
    const std::vector<Hwnd> tree = [&] {
        std::vector<Hwnd> all{hwnd};
        for (Hwnd h : descendants(hwnd)) all.push_back(h);
        return all;
    }();
    for (Hwnd h : tree) windows_.at(h).destroying = true;
    // Hidden first: the foreground and the focus move on.
    w->visible = false;
    if (hwnd == foreground_) activate_next();
    deactivate_focus_of(hwnd);
    for (Hwnd h : tree) {
        if (find(h) != nullptr) notify(h, {WM_DESTROY, 0, 0});
    }
    if (find(hwnd) != nullptr) destroy_tree(hwnd);
}

// WM_NCDESTROY to the children before their parent, then the windows go.
void Desktop::destroy_tree(Hwnd hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    w->destroying = true;
    const std::vector<Hwnd> children = w->children;
    for (Hwnd child : children) destroy_tree(child);
    if (find(hwnd) == nullptr) return;
    try {
        notify(hwnd, {WM_NCDESTROY, 0, 0});
    } catch (...) {
        forget(hwnd);
        throw;
    }
    forget(hwnd);
}

void Desktop::forget(Hwnd hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr) return;
    const std::vector<Hwnd> children = w->children;
    for (Hwnd child : children) forget(child);
    w = find(hwnd);
    if (w == nullptr) return;
    if (w->parent != 0) {
        if (Window* parent = find(w->parent); parent != nullptr) std::erase(parent->children, hwnd);
    } else {
        unlink(hwnd);
    }
    for (auto& [h, other] : windows_) {
        if (other.owner == hwnd) other.owner = 0;
        if (other.last_focus == hwnd) other.last_focus = 0;
    }
    if (last_down_.hwnd == hwnd) last_down_ = {};
    if (focus_ == hwnd) focus_ = 0;
    menus_.window_gone(hwnd);
    // Dropping the window drops its procedure, which may be the program's:
    // the map must be consistent before the node goes.
    auto node = windows_.extract(hwnd);
    if (foreground_ == hwnd) activate_next();
}

bool Desktop::destroy(Hwnd hwnd) {
    const Window* w = find(hwnd);
    if (w == nullptr) return false;
    destroy_window(hwnd, w->thread_id);
    return true;
}

Window* Desktop::find(Hwnd hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const Window* Desktop::find(Hwnd hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

Hwnd Desktop::root(Hwnd hwnd) const {
    const Window* w = find(hwnd);
    while (w != nullptr && w->parent != 0) {
        hwnd = w->parent;
        w = find(hwnd);
    }
    return w == nullptr ? 0 : hwnd;
}

bool Desktop::is_child(Hwnd parent, Hwnd hwnd) const {
    const Window* w = find(hwnd);
    while (w != nullptr && w->parent != 0) {
        if (w->parent == parent) return true;
        w = find(w->parent);
    }
    return false;
}

const std::vector<Hwnd>& Desktop::siblings(const Window& w) const {
    return w.parent == 0 ? z_order_ : windows_.at(w.parent).children;
}

std::vector<Hwnd>& Desktop::siblings_of(const Window& w) {
    return w.parent == 0 ? z_order_ : windows_.at(w.parent).children;
}

Hwnd Desktop::relative(Hwnd hwnd, unsigned command) const {
    const Window* w = find(hwnd);
    if (w == nullptr) return 0;
    if (command == GW_OWNER) return w->owner;
    if (command == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    const std::vector<Hwnd>& row = siblings(*w);
    const auto at = std::find(row.begin(), row.end(), hwnd);
    switch (command) {
        case GW_HWNDFIRST: return row.front();
        case GW_HWNDLAST: return row.back();
        case GW_HWNDNEXT: return std::next(at) == row.end() ? 0 : *std::next(at);
        case GW_HWNDPREV: return at == row.begin() ? 0 : *std::prev(at);
        default: return 0;
    }
}

std::vector<Hwnd> Desktop::descendants(Hwnd hwnd) const {
    std::vector<Hwnd> result;
    const Window* w = find(hwnd);
    if (w == nullptr) return result;
    for (Hwnd child : w->children) {
        result.push_back(child);
        for (Hwnd below : descendants(child)) result.push_back(below);
    }
    return result;
}

Hwnd Desktop::find_window(Hwnd parent, Hwnd after, const std::optional<Text>& class_name,
                          const std::optional<Text>& title) const {
    const Window* p = parent == 0 ? nullptr : find(parent);
    if (parent != 0 && p == nullptr) return 0;
    const std::vector<Hwnd>& row = p == nullptr ? z_order_ : p->children;
    auto it = row.begin();
    if (after != 0) {
        it = std::find(row.begin(), row.end(), after);
        if (it == row.end()) return 0;
        ++it;
    }
    for (; it != row.end(); ++it) {
        const Window& w = windows_.at(*it);
        if ((!class_name || same_ignoring_case(*class_name, w.class_name)) &&
            (!title || same_ignoring_case(*title, w.text)))
            return *it;
    }
    return 0;
}

// GetDlgItem looks among the direct children only.
Hwnd Desktop::dialog_item(Hwnd dialog, long long id) const {
    const Window* d = find(dialog);
    if (d == nullptr) return 0;
    for (Hwnd child : d->children) {
        if (windows_.at(child).id == id) return child;
    }
    return 0;
}

}  // namespace simdesk
