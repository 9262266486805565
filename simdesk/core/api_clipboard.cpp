// The clipboard and global memory (api.hpp).
#include <optional>

#include "api.hpp"
#include "errors.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

// A failed clipboard call leaves its reason in the last error.
template <class T>
T or_error(T result, unsigned error) {
    // A success leaves the previous last error untouched; only a zero result overwrites it.
    if (!result) set_last_error(error);
    return result;
}

// Tells the two failures of the data calls apart: the calling task either holds the clipboard or
// it does not.
bool opened_by_caller() { return d().clipboard().holder() == d().task(); }

}  // namespace

BOOL OpenClipboard(HWND owner) {
    return or_error(d().clipboard().open(d().task(), owner) ? 1 : 0, ERROR_ACCESS_DENIED);
}

BOOL CloseClipboard() { return or_error(d().clipboard().close(d().task()) ? 1 : 0, ERROR_CLIPBOARD_NOT_OPEN); }

BOOL EmptyClipboard() {
    return or_error(d().clipboard().empty(d().task(), d().memory()) ? 1 : 0, ERROR_CLIPBOARD_NOT_OPEN);
}

Handle SetClipboardData(UINT format, Handle data) {
    const Handle set = d().clipboard().set(d().task(), format, data, d().memory());
    // Evaluated on success too, but used only when `set` is 0: if the caller holds the clipboard,
    // the handle is blamed, otherwise the missing OpenClipboard.
    return or_error(set, opened_by_caller() ? ERROR_INVALID_HANDLE : ERROR_CLIPBOARD_NOT_OPEN);
}

Handle GetClipboardData(UINT format) {
    const Handle data = d().clipboard().get(d().task(), format, d().memory());
    return or_error(data, opened_by_caller() ? ERROR_NOT_FOUND : ERROR_CLIPBOARD_NOT_OPEN);
}

BOOL IsClipboardFormatAvailable(UINT format) { return d().clipboard().available(format) ? 1 : 0; }

// 0 after the last format, with the last error 0; 0 with an error when the caller has not opened the clipboard.
UINT EnumClipboardFormats(UINT format) {
    const std::optional<unsigned> next = d().clipboard().next_format(d().task(), format);
    // Set on success as well, since 0 is both the end of the list and the failure value: an
    // optional holding 0 is the end, an empty one the failure.
    set_last_error(next ? 0 : ERROR_CLIPBOARD_NOT_OPEN);
    return next.value_or(0);
}

int CountClipboardFormats() { return static_cast<int>(d().clipboard().count()); }

// Allocates from the same memory() that the clipboard calls above are given, so both work on one
// set of handles.
Handle GlobalAlloc(UINT flags, std::size_t bytes) { return d().memory().alloc(flags, bytes); }

void* GlobalLock(Handle handle) { return d().memory().lock(handle); }

BOOL GlobalUnlock(Handle handle) { return d().memory().unlock(handle) ? 1 : 0; }

Handle GlobalFree(Handle handle) { return d().memory().free(handle); }

std::size_t GlobalSize(Handle handle) { return d().memory().size(handle); }

}  // namespace simdesk::api
