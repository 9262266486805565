// The X server is asked through xcb, loaded when first needed: xcb hands each
// request's error back to its caller, so the X error handler Tk installed for
// the whole process is left alone. (POSIX dlopen: the simulated desktop runs
// only where there is no Windows.)
#include "toolkit.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace simdesk {
namespace {

// The parts of xcb's public ABI used here (xcb/xproto.h).
struct QueryTreeCookie {
    unsigned int sequence;
};

struct QueryTreeReply {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t length, root, parent;
    std::uint16_t children_len;
    std::uint8_t pad1[14];
};

struct Xcb {
    void* connection = nullptr;
    QueryTreeCookie (*query_tree)(void*, std::uint32_t) = nullptr;
    QueryTreeReply* (*query_tree_reply)(void*, QueryTreeCookie, void**) = nullptr;
};

template <class Function>
Function symbol(void* library, const char* name) {
    Function function = nullptr;
    void* address = dlsym(library, name);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// One connection for the process, to the display in DISPLAY.
const Xcb& xcb() {
    static const Xcb loaded = [] {
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return Xcb{};
        auto connect = symbol<void* (*)(const char*, int*)>(library, "xcb_connect");
        auto has_error = symbol<int (*)(void*)>(library, "xcb_connection_has_error");
        Xcb x{nullptr, symbol<decltype(Xcb::query_tree)>(library, "xcb_query_tree"),
              symbol<decltype(Xcb::query_tree_reply)>(library, "xcb_query_tree_reply")};
        if (connect == nullptr || has_error == nullptr || x.query_tree == nullptr || x.query_tree_reply == nullptr)
            return Xcb{};
        x.connection = connect(nullptr, nullptr);
        if (has_error(x.connection) != 0) return Xcb{};  // kept: xcb answers every later call with the error
        return x;
    }();
    return loaded;
}

}  // namespace

int toolkit_frame(int window) {
    const Xcb& x = xcb();
    if (x.connection == nullptr || window == 0) return 0;
    void* error = nullptr;
    QueryTreeReply* reply =
        x.query_tree_reply(x.connection, x.query_tree(x.connection, static_cast<std::uint32_t>(window)), &error);
    std::free(error);  // a window not (yet) on the server has no frame
    if (reply == nullptr) return 0;
    const int frame = reply->parent != reply->root ? static_cast<int>(reply->parent) : 0;
    std::free(reply);
    return frame;
}

}  // namespace simdesk
