// The clipboard, shared by every window: one task at a time holds it open,
// and the data handed to it becomes its own. The text formats are synthesised
// from one another (and CF_LOCALE from the input language), as the Windows
// documentation on synthesized clipboard formats describes: available at once,
// rendered when first asked for.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "memory.hpp"

namespace simdesk {

// Who makes a call: 0 is the script (the process under test); a window
// procedure runs as its window's application, known by the window's handle.
using Task = long long;

// CF_UNICODETEXT and the other formats are plain numbers here.
class Clipboard {
  public:
    // OpenClipboard: fails while another task holds it open.
    bool open(Task task, long long window);
    // The other calls need the caller to hold the clipboard open.
    bool close(Task task);
    bool empty(Task task, GlobalMemory& memory);
    // SetClipboardData: the handle on success (the block is the system's from
    // then on), 0 when refused.
    Handle set(Task task, unsigned format, Handle data, GlobalMemory& memory);
    // GetClipboardData: a synthesised format is rendered into a block of the
    // system's own at the first request.
    Handle get(Task task, unsigned format, GlobalMemory& memory);
    // IsClipboardFormatAvailable: placed or synthesised.
    bool available(unsigned format) const;
    // EnumClipboardFormats: the format after `after` (0: the first), the
    // placed ones in the order they were placed, then the synthesised ones; 0
    // after the last. Needs the caller to hold the clipboard open.
    std::optional<unsigned> next_format(Task task, unsigned after) const;
    // CountClipboardFormats, the synthesised ones included.
    std::size_t count() const { return order_.size() + synthesised().size(); }

    std::optional<Task> holder() const { return holder_; }
    long long owner() const { return owner_; }  // the window of the last EmptyClipboard
    std::vector<unsigned> formats() const;  // those placed, ascending
    // The CF_UNICODETEXT data up to its first NUL, as UTF-16 code units: as
    // placed, or as synthesised from the text format placed.
    std::optional<std::u16string> text(const GlobalMemory& memory) const;
    unsigned sequence() const { return sequence_; }
    void force_close() { holder_.reset(); }
    void reset(GlobalMemory& memory);

  private:
    bool held_by(Task task) const { return holder_ && *holder_ == task; }
    void discard(GlobalMemory& memory);
    std::vector<unsigned> synthesised() const;
    Handle render(unsigned format, GlobalMemory& memory);
    std::u16string placed_text(const GlobalMemory& memory) const;

    std::optional<Task> holder_;
    long long opened_with_ = 0;  // the window given to OpenClipboard
    long long owner_ = 0;
    std::map<unsigned, Handle> data_;      // placed by applications
    std::vector<unsigned> order_;           // the placed formats, in the order placed
    std::map<unsigned, Handle> rendered_;   // synthesised formats asked for
    unsigned sequence_ = 0;
};

inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_OEMTEXT = 7;
inline constexpr unsigned CF_UNICODETEXT = 13;
inline constexpr unsigned CF_LOCALE = 16;

}  // namespace simdesk
