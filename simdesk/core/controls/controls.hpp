// The standard controls: the system's window classes "Edit", "Button",
// "Static" and "ListBox", each a native window procedure with its state
// kept in its window (Window::control), painting what it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "desktop.hpp"
#include "errors.hpp"
#include "win32.hpp"

namespace simdesk::controls {

// Declares the window procedures of the standard controls and the template that gives them their
// common frame. A message enters a procedure such as edit_proc, which hands it to control_proc
// with a state type and a handler; control_proc finds the window, makes the state at WM_NCCREATE,
// and passes later messages to the handler, falling back to default_proc when no answer comes. The
// window owns the state, so code reaches it again from the handle through state_of. The rest is
// the shared vocabulary: helpers for colour, text, scroll bars and lent memory, a description of
// which message parameters are pointers, and the numbers of the messages, notifications and
// styles.
long long edit_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
long long button_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
long long static_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
long long listbox_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
long long combobox_proc(Desktop& desktop, Hwnd hwnd, const Message& message);
long long scrollbar_proc(Desktop& desktop, Hwnd hwnd, const Message& message);

// A combo box's list (class "ComboLBox", a list box) tells its combo box,
// not its parent: its LBN_ codes, and kListChosen when a click chose an item.
void set_list_combo(Desktop& desktop, Hwnd list, Hwnd combo);
// The code arrives bare, without the sending list's handle. LBN_ and CBN_ numbers agree for 1 and
// 2 but part at 3 (LBN_SELCANCEL against CBN_SETFOCUS), so a list's code cannot be passed on to
// the combo box's parent as it stands.
void combo_list_notify(Desktop& desktop, Hwnd combo, unsigned code);
// The keys a combo box's edit leaves to the combo box (F4, the arrows, Alt+Down;
// Enter and Esc while the list is down): whether the combo box took it.
bool combo_edit_key(Desktop& desktop, Hwnd combo, unsigned vk, bool alt);
// Lies outside the LBN_ codes, which run from 1 to 5 here, so one `code` parameter can carry
// either kind.
inline constexpr unsigned kListChosen = 0xFFFF;

// The control's state, made at WM_NCCREATE; null for another window.
template <class State>
State* state_of(Desktop& desktop, Hwnd hwnd) {
    // The pointer is borrowed and stays good only while the window and its control live. Code that
    // may run other handlers in between should look both up again, as Edit does after set_focus on
    // a mouse click.
    Window* w = desktop.find(hwnd);
    // dynamic_cast gives null both for a control of another kind and for a window whose control is
    // not made yet, so callers need one null test for all these cases.
    return w == nullptr ? nullptr : dynamic_cast<State*>(w->control.get());
}

// A control's answer to a message; none leaves it to DefWindowProc.
using Answer = std::optional<long long>;

// What every standard control does: its state is made at WM_NCCREATE, from
// its window; it paints its own background (WM_ERASEBKGND) and again after
// WM_SETTEXT. `Handle` answers the messages of its kind.
template <class State, Answer (*Handle)(Desktop&, Hwnd, Window&, State&, const Message&)>
long long control_proc(Desktop& desktop, Hwnd hwnd, const Message& message) {
    // Looked up once for each message; the handler receives this window by reference and need not
    // test it for null.
    Window* w = desktop.find(hwnd);
    // A handle that names no window is answered here, since nothing below can run without the
    // window.
    if (w == nullptr) return 0;
    switch (message.msg) {
        // The state's constructor must accept the window, since it may take its first values from
        // the style: Edit picks its password character from ES_PASSWORD. Returning 1 lets creation
        // go on; 0 from WM_NCCREATE would refuse the window. The handler does not see this
        // message.
        case win32::WM_NCCREATE: w->control = std::make_unique<State>(*w); return 1;
        // Nonzero says the background is dealt with. The state's paint must therefore cover the
        // whole client area itself, as Edit::paint does with its first fill; otherwise old pixels
        // would show through.
        case win32::WM_ERASEBKGND: return 1;
        // Breaks instead of returning, so the handler still gets the message. Edit needs that to
        // reset its caret, scrolling and undo, which would otherwise refer to the old text.
        case win32::WM_SETTEXT: desktop.invalidate(hwnd); break;
        default: break;
    }
    // Messages that come before WM_NCCREATE find no state, and a null control passes through the
    // cast as null, so they go straight to default_proc.
    if (auto* state = dynamic_cast<State*>(w->control.get()); state != nullptr) {
        // Tests whether there is an answer, not whether it is nonzero: a handler's 0 ends the
        // message here, while nullopt goes on to default_proc. A handler that calls default_proc
        // itself, as Edit does for WM_SETTEXT, must return a value or the message would be
        // processed twice.
        if (const Answer answer = Handle(desktop, hwnd, *w, *state, message)) return *answer;
    }
    return desktop.default_proc(hwnd, message);
}

// Text in the control's colour: grey while the control (or an ancestor) is disabled.
Colour text_colour(const Desktop& desktop, const Window& w);
// Whether the key is down for the input being handled (GetKeyState).
bool held(const Desktop& desktop, unsigned vk);
// Text with its "&" prefixes taken out ("&&" is one "&"), as controls show it.
Text without_prefixes(const Text& text);
// Lines of text as they wrap into `width` pixels at word boundaries, or
// only at line breaks when `wrap` is false.
std::vector<Text> wrapped_lines(Fonts& fonts, const Text& text, long long width, bool wrap, int size);

// The scroll bar functions, for a window's standard bars (SB_HORZ, SB_VERT)
// and a scroll bar control (SB_CTL): SetScrollInfo gives the position
// afterwards; GetScrollInfo fills what `mask` asks for. Each throws Failure
// (ERROR_NO_SCROLLBARS, ERROR_INVALID_PARAMETER, ERROR_INVALID_WINDOW_HANDLE).
struct ScrollInfo {
    // SIF_ bits, combined with |: 0x7 names the range, the page and the position. Zero names no
    // field.
    unsigned mask = 0;
    // Zero in a field does not tell whether it was asked for; the mask has to be read with it.
    long long min = 0, max = 0, page = 0, pos = 0, track = 0;
};
long long set_scroll_info(Desktop& desktop, Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw);
ScrollInfo get_scroll_info(Desktop& desktop, Hwnd hwnd, int bar, unsigned mask);
inline constexpr unsigned ERROR_NO_SCROLLBARS = 1447;

// A message the control documents and the simulated desktop leaves out:
// raises NotModelled ("Edit: EM_GETHANDLE is not modelled ...").
[[noreturn]] void not_modelled(const char* control, const char* message);

// Reads and writes through a message's pointer parameter (lent memory).
std::uint16_t read_word(Desktop& desktop, long long address);
// A Windows RECT is four 32-bit integers in the order left, top, right, bottom, 16 bytes in all.
// EM_GETRECT passes its lParam here unchanged.
void write_rect(Desktop& desktop, long long address, const Rect& r);
// The counterpart of write_rect. A null pointer can have a meaning of its own, which the caller
// settles first: EM_SETRECT takes null as a return to the default rectangle and does not call
// this.
Rect read_rect(Desktop& desktop, long long address);

// What a control message's parameters point to, for a face that must copy
// or convert what a pointer holds (the host's wide strings are not UTF-16).
enum class Points {
    // The parameter is a plain number or unused, and can be passed on as it is.
    nothing,
    // Null may be allowed: EM_REPLACESEL takes a null lParam as empty text, and EM_SETCUEBANNER
    // takes it as no cue.
    text_in,        // a NUL-terminated string the control reads
    // The size counts the NUL. EM_GETCUEBANNER with a size of 5 writes at most 4 characters and
    // the NUL. It has its buffer in wParam and the size in lParam, so the pointer is not tied to
    // one side.
    text_out,       // a buffer the control fills, its size in characters in the other parameter
    // The size shares memory with the result, so it must be read before the line is written over
    // it. A first WORD of 4 and a line of 10 characters give 4 characters and a return value of 4;
    // as no NUL follows, that value is the sole sign of where the text ends.
    line_out,       // EM_GETLINE's buffer: its size in characters in its first WORD; no NUL written
    // The message carries no size, so the length has to be asked for first. A text of 5 characters
    // needs room for 6.
    item_text_out,  // LB_GETTEXT's and CB_GETLBTEXT's buffer, as large as the item's text and its NUL
    // EM_GETSEL has one in each parameter, and either may be null, in which case that value is not
    // written.
    dword_out,
    // Null needs to stay null when converted: for EM_SETRECT it is a request, not a missing
    // argument.
    rect_in,
    rect_out,
    // On Windows a SIZE is two 32-bit integers, 8 bytes.
    size_out,  // a SIZE
    // Each int takes 4 bytes: EM_SETTABSTOPS with a wParam of 3 reads 12 bytes from lParam.
    ints_in,   // an array of ints, as many as the other parameter says
    ints_out,
    // The 64 bytes are the 64-bit layout: cbSize 4, two rectangles 32, the button state 4 and
    // three window handles 24.
    combobox_info,  // a COMBOBOXINFO, 64 bytes, its cbSize read and the rest written
    // Seven 32-bit fields make the 28 bytes: cbSize, the mask, minimum, maximum, page, position
    // and track position.
    scroll_info,    // a SCROLLINFO, 28 bytes, read and written
    // The 60 bytes are cbSize 4, a rectangle 16, four integers 16 and six state values 24.
    scroll_bar_info,  // a SCROLLBARINFO, 60 bytes, its cbSize read and the rest written
};
// Both sides are described on their own because a message may use either or both as pointers. The
// defaults describe a message with no pointers at all.
struct PointerParams {
    Points wparam = Points::nothing;
    Points lparam = Points::nothing;
    // LB_GETTEXT pairs with LB_GETTEXTLEN and CB_GETLBTEXT with CB_GETLBTEXTLEN. The length they
    // give leaves out the NUL. Zero stands for no such message.
    unsigned length_message = 0;  // for item_text_out: the message that gives the text's length
};
// The number alone is enough, without the window's class, because the controls' message ranges
// here do not overlap: for example EM_ from 0xB0, SBM_ from 0xE0, BM_ from 0xF0, CB_ from 0x140
// and LB_ from 0x180.
PointerParams pointer_params(unsigned msg);

// Messages and notifications of the standard controls.
inline constexpr unsigned EM_GETSEL = 0xB0;
// The direction is kept: start 5 and end 2 put the anchor at 5 and the caret at 2, while EM_GETSEL
// still reports 2 and 5. Negative values are clamped to the text's end, apart from a start of -1,
// which moves the anchor to the caret.
inline constexpr unsigned EM_SETSEL = 0xB1;
inline constexpr unsigned EM_GETRECT = 0xB2;
inline constexpr unsigned EM_SETRECT = 0xB3;
// Handled together with EM_SETRECT; the one difference is that this one does not invalidate the
// window.
inline constexpr unsigned EM_SETRECTNP = 0xB4;
// The low word holds the lines asked for, even if the text could not move that far. SB_LINEUP
// gives -1, kept as 0xFFFF, so the result is 0x1FFFF.
inline constexpr unsigned EM_SCROLL = 0xB5;
// wParam counts characters, turned into pixels by the width of "x"; lParam counts lines. Unlike
// EM_SCROLL it sends the parent no notification.
inline constexpr unsigned EM_LINESCROLL = 0xB6;
inline constexpr unsigned EM_SCROLLCARET = 0xB7;
inline constexpr unsigned EM_GETMODIFY = 0xB8;
inline constexpr unsigned EM_SETMODIFY = 0xB9;
inline constexpr unsigned EM_GETLINECOUNT = 0xBA;
inline constexpr unsigned EM_LINEINDEX = 0xBB;
inline constexpr unsigned EM_SETHANDLE = 0xBC;
inline constexpr unsigned EM_GETHANDLE = 0xBD;
inline constexpr unsigned EM_GETTHUMB = 0xBE;
// Takes a character offset, not a line number. With -1, a line of 10 characters and a selection
// from 3 to 7, the result is 3 before plus 3 after, 6.
inline constexpr unsigned EM_LINELENGTH = 0xC1;
// Not stopped by ES_READONLY, but cut to the limit like typed text. A wParam of 0 drops the stored
// undo, since the old snapshot would no longer match what the change replaced.
inline constexpr unsigned EM_REPLACESEL = 0xC2;
inline constexpr unsigned EM_GETLINE = 0xC4;
// Text already there is not cut. The limit applies to what remains after the selection goes: a
// limit of 10 with 8 characters, 2 of them selected, leaves room for 4.
inline constexpr unsigned EM_LIMITTEXT = 0xC5;
inline constexpr unsigned EM_CANUNDO = 0xC6;
inline constexpr unsigned EM_UNDO = 0xC7;
inline constexpr unsigned EM_FMTLINES = 0xC8;
// An offset where a line wraps counts as the start of the later line. Offsets past the end are
// clamped to it.
inline constexpr unsigned EM_LINEFROMCHAR = 0xC9;
inline constexpr unsigned EM_SETTABSTOPS = 0xCB;
// Sets the drawn character and ES_PASSWORD together. They must agree, because drawing looks at the
// character while copy and cut look at the style.
inline constexpr unsigned EM_SETPASSWORDCHAR = 0xCC;
inline constexpr unsigned EM_EMPTYUNDOBUFFER = 0xCD;
// The unit depends on the style: a line number for a multi-line edit, a character offset for a
// single-line one.
inline constexpr unsigned EM_GETFIRSTVISIBLELINE = 0xCE;
inline constexpr unsigned EM_SETREADONLY = 0xCF;
inline constexpr unsigned EM_SETWORDBREAKPROC = 0xD0;
inline constexpr unsigned EM_GETWORDBREAKPROC = 0xD1;
inline constexpr unsigned EM_GETPASSWORDCHAR = 0xD2;
// Also drops a rectangle set by EM_SETRECT, which would otherwise hide the new margins, as
// format_rect prefers it.
inline constexpr unsigned EM_SETMARGINS = 0xD3;
inline constexpr unsigned EM_GETMARGINS = 0xD4;
inline constexpr unsigned EM_GETLIMITTEXT = 0xD5;
// The offset just after the last character gives -1 too. The coordinates are packed as 16-bit
// words, so a point scrolled off to the left must be read back as signed.
inline constexpr unsigned EM_POSFROMCHAR = 0xD6;
inline constexpr unsigned EM_CHARFROMPOS = 0xD7;
inline constexpr unsigned EM_SETIMESTATUS = 0xD8;
inline constexpr unsigned EM_GETIMESTATUS = 0xD9;
inline constexpr unsigned EM_ENABLEFEATURE = 0xDA;
inline constexpr unsigned EM_SETCUEBANNER = 0x1501;
inline constexpr unsigned EM_GETCUEBANNER = 0x1502;
// Edit's handler names the messages from here to EM_GETFILELINECOUNT one by one so that they raise
// NotModelled; without those cases they would slip through to default_proc.
inline constexpr unsigned EM_SHOWBALLOONTIP = 0x1503;
inline constexpr unsigned EM_HIDEBALLOONTIP = 0x1504;
inline constexpr unsigned EM_SETHILITE = 0x1505;
inline constexpr unsigned EM_GETHILITE = 0x1506;
inline constexpr unsigned EM_NOSETFOCUS = 0x1507;
inline constexpr unsigned EM_TAKEFOCUS = 0x1508;
inline constexpr unsigned EM_SETEXTENDEDSTYLE = 0x150A;
inline constexpr unsigned EM_GETEXTENDEDSTYLE = 0x150B;
inline constexpr unsigned EM_SETENDOFLINE = 0x150C;
inline constexpr unsigned EM_GETENDOFLINE = 0x150D;
inline constexpr unsigned EM_ENABLESEARCHWEB = 0x150E;
inline constexpr unsigned EM_SEARCHWEB = 0x150F;
inline constexpr unsigned EM_CANSEARCHWEB = 0x1510;
inline constexpr unsigned EM_FILELINEFROMCHAR = 0x1513;
inline constexpr unsigned EM_FILELINEINDEX = 0x1514;
inline constexpr unsigned EM_FILELINELENGTH = 0x1515;
inline constexpr unsigned EM_GETFILELINE = 0x1516;
inline constexpr unsigned EM_GETFILELINECOUNT = 0x1517;
inline constexpr unsigned WM_UNDO = 0x304;
inline constexpr unsigned WM_GETDLGCODE = 0x87;
inline constexpr unsigned WM_HSCROLL = 0x114;
inline constexpr unsigned WM_VSCROLL = 0x115;
inline constexpr unsigned EN_SETFOCUS = 0x100;
inline constexpr unsigned EN_KILLFOCUS = 0x200;
// Follows EN_UPDATE, although its number is lower. The window text already holds the change when
// either is sent.
inline constexpr unsigned EN_CHANGE = 0x300;
inline constexpr unsigned EN_UPDATE = 0x400;
// Comes after EN_UPDATE and EN_CHANGE when part of the text fitted, and alone when there was no
// selection and no room.
inline constexpr unsigned EN_MAXTEXT = 0x501;
inline constexpr unsigned EN_HSCROLL = 0x601;
inline constexpr unsigned EN_VSCROLL = 0x602;
// Wins when ES_RIGHT is set as well.
inline constexpr long long ES_CENTER = 0x1;
inline constexpr long long ES_RIGHT = 0x2;
inline constexpr long long ES_MULTILINE = 0x4;
inline constexpr long long ES_UPPERCASE = 0x8;
inline constexpr long long ES_LOWERCASE = 0x10;
inline constexpr long long ES_PASSWORD = 0x20;
inline constexpr long long ES_AUTOVSCROLL = 0x40;
// Keeps a multi-line edit from wrapping, as WS_HSCROLL does. Since wrapping decides where lines
// begin, it also changes what the line messages count.
inline constexpr long long ES_AUTOHSCROLL = 0x80;
inline constexpr long long ES_NOHIDESEL = 0x100;
inline constexpr long long ES_READONLY = 0x800;
// Applied to typed characters, as are the two case styles; pasted text and EM_REPLACESEL do not go
// through that check.
inline constexpr long long ES_NUMBER = 0x2000;
inline constexpr long long WS_HSCROLL = 0x100000;
inline constexpr long long WS_VSCROLL = 0x200000;
inline constexpr long long EC_LEFTMARGIN = 0x1;
inline constexpr long long EC_RIGHTMARGIN = 0x2;
// Contains the bits of both margin flags, so it has to be compared whole and before them; a bit
// test alone would take it for a request to set both from lParam.
inline constexpr long long EC_USEFONTINFO = 0xFFFF;
// The SB_ codes come in the low word of wParam and serve both directions: line up is also one step
// left.
inline constexpr long long SB_LINEUP = 0;
inline constexpr long long SB_LINEDOWN = 1;
// For Edit a page is one row less than is visible, but at least one: with 10 rows it moves 9, so
// one row stays in sight.
inline constexpr long long SB_PAGEUP = 2;
inline constexpr long long SB_PAGEDOWN = 3;
// The position travels in the high word of wParam, which limits it to 16 bits.
inline constexpr long long SB_THUMBPOSITION = 4;
inline constexpr long long SB_THUMBTRACK = 5;
inline constexpr long long SB_TOP = 6;
inline constexpr long long SB_BOTTOM = 7;
inline constexpr long long SB_ENDSCROLL = 8;
// The DLGC_ values are flags to be combined. A single-line edit answers 0x80 | 0x8 | 0x1 = 0x89,
// and a multi-line one adds 0x4 for 0x8D.
inline constexpr long long DLGC_WANTARROWS = 0x1;
inline constexpr long long DLGC_WANTALLKEYS = 0x4;
inline constexpr long long DLGC_HASSETSEL = 0x8;
inline constexpr long long DLGC_DEFPUSHBUTTON = 0x10;
inline constexpr long long DLGC_UNDEFPUSHBUTTON = 0x20;
inline constexpr long long DLGC_RADIOBUTTON = 0x40;
inline constexpr long long DLGC_WANTCHARS = 0x80;
inline constexpr long long DLGC_STATIC = 0x100;
inline constexpr long long DLGC_BUTTON = 0x2000;

inline constexpr unsigned BM_GETCHECK = 0xF0;
inline constexpr unsigned BM_SETCHECK = 0xF1;
inline constexpr unsigned BM_GETSTATE = 0xF2;
inline constexpr unsigned BM_SETSTATE = 0xF3;
inline constexpr unsigned BM_SETSTYLE = 0xF4;
inline constexpr unsigned BM_CLICK = 0xF5;
inline constexpr unsigned BM_GETIMAGE = 0xF6;
inline constexpr unsigned BM_SETIMAGE = 0xF7;
inline constexpr unsigned BM_SETDONTCLICK = 0xF8;
inline constexpr unsigned BCM_GETIDEALSIZE = 0x1601;
inline constexpr unsigned BCM_SETIMAGELIST = 0x1602;
inline constexpr unsigned BCM_GETIMAGELIST = 0x1603;
inline constexpr unsigned BCM_SETTEXTMARGIN = 0x1604;
inline constexpr unsigned BCM_GETTEXTMARGIN = 0x1605;
inline constexpr unsigned BCM_SETDROPDOWNSTATE = 0x1606;
inline constexpr unsigned BCM_SETSPLITINFO = 0x1607;
inline constexpr unsigned BCM_GETSPLITINFO = 0x1608;
inline constexpr unsigned BCM_SETNOTE = 0x1609;
inline constexpr unsigned BCM_GETNOTE = 0x160A;
inline constexpr unsigned BCM_GETNOTELENGTH = 0x160B;
inline constexpr unsigned BCM_SETSHIELD = 0x160C;
inline constexpr long long IMAGE_BITMAP = 0;
inline constexpr long long IMAGE_ICON = 1;
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned BN_DBLCLK = 5;
inline constexpr unsigned BN_SETFOCUS = 6;
inline constexpr unsigned BN_KILLFOCUS = 7;
// The check state and the other BST_ values are separate bits, so a state can be checked and
// pushed at once, 0x5.
inline constexpr long long BST_CHECKED = 0x1;
inline constexpr long long BST_INDETERMINATE = 0x2;
inline constexpr long long BST_PUSHED = 0x4;
inline constexpr long long BST_FOCUS = 0x8;
// The types are numbers, not flags: BS_AUTOCHECKBOX (3) shares its bits with BS_DEFPUSHBUTTON (1)
// and BS_CHECKBOX (2). Mask first, then compare: a style of 0x2003 masks to 3.
inline constexpr long long BS_TYPEMASK = 0xF;
inline constexpr long long BS_PUSHBUTTON = 0x0;
inline constexpr long long BS_DEFPUSHBUTTON = 0x1;
inline constexpr long long BS_CHECKBOX = 0x2;
inline constexpr long long BS_AUTOCHECKBOX = 0x3;
inline constexpr long long BS_RADIOBUTTON = 0x4;
inline constexpr long long BS_3STATE = 0x5;
inline constexpr long long BS_AUTO3STATE = 0x6;
inline constexpr long long BS_GROUPBOX = 0x7;
inline constexpr long long BS_USERBUTTON = 0x8;
inline constexpr long long BS_AUTORADIOBUTTON = 0x9;
inline constexpr long long BS_PUSHBOX = 0xA;
inline constexpr long long BS_OWNERDRAW = 0xB;
inline constexpr long long BS_SPLITBUTTON = 0xC;
inline constexpr long long BS_DEFSPLITBUTTON = 0xD;
inline constexpr long long BS_COMMANDLINK = 0xE;
inline constexpr long long BS_DEFCOMMANDLINK = 0xF;
inline constexpr long long BS_LEFTTEXT = 0x20;
inline constexpr long long BS_ICON = 0x40;
inline constexpr long long BS_BITMAP = 0x80;
inline constexpr long long BS_LEFT = 0x100;
inline constexpr long long BS_RIGHT = 0x200;
// Equals BS_LEFT | BS_RIGHT, so testing for BS_LEFT alone also matches centred text; BS_VCENTER
// relates to BS_TOP and BS_BOTTOM in the same way.
inline constexpr long long BS_CENTER = 0x300;
inline constexpr long long BS_TOP = 0x400;
inline constexpr long long BS_BOTTOM = 0x800;
inline constexpr long long BS_VCENTER = 0xC00;
inline constexpr long long BS_PUSHLIKE = 0x1000;
inline constexpr long long BS_MULTILINE = 0x2000;
inline constexpr long long BS_NOTIFY = 0x4000;
inline constexpr long long BS_FLAT = 0x8000;

// Five bits wide, because the etched types reach 0x12. With a mask of 0xF, SS_ETCHEDHORZ (0x10)
// would read as SS_LEFT (0).
inline constexpr long long SS_TYPEMASK = 0x1F;
inline constexpr long long SS_LEFT = 0x0;
inline constexpr long long SS_CENTER = 0x1;
inline constexpr long long SS_RIGHT = 0x2;
inline constexpr long long SS_BLACKRECT = 0x4;
inline constexpr long long SS_GRAYRECT = 0x5;
inline constexpr long long SS_WHITERECT = 0x6;
inline constexpr long long SS_ICON = 0x3;
inline constexpr long long SS_BLACKFRAME = 0x7;
inline constexpr long long SS_GRAYFRAME = 0x8;
inline constexpr long long SS_WHITEFRAME = 0x9;
inline constexpr long long SS_USERITEM = 0xA;
inline constexpr long long SS_SIMPLE = 0xB;
inline constexpr long long SS_LEFTNOWORDWRAP = 0xC;
inline constexpr long long SS_OWNERDRAW = 0xD;
inline constexpr long long SS_BITMAP = 0xE;
inline constexpr long long SS_ENHMETAFILE = 0xF;
inline constexpr long long SS_ETCHEDHORZ = 0x10;
inline constexpr long long SS_ETCHEDVERT = 0x11;
inline constexpr long long SS_ETCHEDFRAME = 0x12;
inline constexpr long long SS_NOPREFIX = 0x80;
inline constexpr long long SS_NOTIFY = 0x100;
inline constexpr long long SS_SUNKEN = 0x1000;
// A two-bit field with three values; SS_WORDELLIPSIS sets both bits, so compare the masked value
// instead of testing one bit.
inline constexpr long long SS_ELLIPSISMASK = 0xC000;
inline constexpr long long SS_ENDELLIPSIS = 0x4000;
inline constexpr long long SS_PATHELLIPSIS = 0x8000;
inline constexpr long long SS_WORDELLIPSIS = 0xC000;
inline constexpr unsigned STM_SETICON = 0x170;
inline constexpr unsigned STM_GETICON = 0x171;
inline constexpr unsigned STM_SETIMAGE = 0x172;
inline constexpr unsigned STM_GETIMAGE = 0x173;
inline constexpr unsigned STN_CLICKED = 0;
inline constexpr unsigned STN_DBLCLK = 1;
inline constexpr unsigned STN_ENABLE = 2;
inline constexpr unsigned STN_DISABLE = 3;

inline constexpr unsigned LB_ADDSTRING = 0x180;
inline constexpr unsigned LB_INSERTSTRING = 0x181;
inline constexpr unsigned LB_DELETESTRING = 0x182;
inline constexpr unsigned LB_SELITEMRANGEEX = 0x183;
inline constexpr unsigned LB_RESETCONTENT = 0x184;
inline constexpr unsigned LB_SETSEL = 0x185;
inline constexpr unsigned LB_SETCURSEL = 0x186;
inline constexpr unsigned LB_GETSEL = 0x187;
inline constexpr unsigned LB_GETCURSEL = 0x188;
inline constexpr unsigned LB_GETTEXT = 0x189;
inline constexpr unsigned LB_GETTEXTLEN = 0x18A;
inline constexpr unsigned LB_GETCOUNT = 0x18B;
inline constexpr unsigned LB_SELECTSTRING = 0x18C;
inline constexpr unsigned LB_DIR = 0x18D;
inline constexpr unsigned LB_GETTOPINDEX = 0x18E;
inline constexpr unsigned LB_FINDSTRING = 0x18F;
inline constexpr unsigned LB_GETSELCOUNT = 0x190;
inline constexpr unsigned LB_GETSELITEMS = 0x191;
inline constexpr unsigned LB_SETTABSTOPS = 0x192;
inline constexpr unsigned LB_GETHORIZONTALEXTENT = 0x193;
inline constexpr unsigned LB_SETHORIZONTALEXTENT = 0x194;
inline constexpr unsigned LB_SETCOLUMNWIDTH = 0x195;
inline constexpr unsigned LB_ADDFILE = 0x196;
inline constexpr unsigned LB_SETTOPINDEX = 0x197;
inline constexpr unsigned LB_GETITEMRECT = 0x198;
inline constexpr unsigned LB_GETITEMDATA = 0x199;
inline constexpr unsigned LB_SETITEMDATA = 0x19A;
inline constexpr unsigned LB_SELITEMRANGE = 0x19B;
inline constexpr unsigned LB_SETANCHORINDEX = 0x19C;
inline constexpr unsigned LB_GETANCHORINDEX = 0x19D;
inline constexpr unsigned LB_SETCARETINDEX = 0x19E;
inline constexpr unsigned LB_GETCARETINDEX = 0x19F;
inline constexpr unsigned LB_SETITEMHEIGHT = 0x1A0;
inline constexpr unsigned LB_GETITEMHEIGHT = 0x1A1;
inline constexpr unsigned LB_FINDSTRINGEXACT = 0x1A2;
inline constexpr unsigned LB_SETLOCALE = 0x1A5;
inline constexpr unsigned LB_GETLOCALE = 0x1A6;
inline constexpr unsigned LB_SETCOUNT = 0x1A7;
inline constexpr unsigned LB_INITSTORAGE = 0x1A8;
inline constexpr unsigned LB_ITEMFROMPOINT = 0x1A9;
inline constexpr unsigned LB_MULTIPLEADDSTRING = 0x1B1;
inline constexpr unsigned LB_GETLISTBOXINFO = 0x1B2;
// Index 0 is a real item, so a result must be compared with -1, not tested for zero.
inline constexpr long long LB_ERR = -1;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned LBN_SELCANCEL = 3;
inline constexpr unsigned LBN_SETFOCUS = 4;
inline constexpr unsigned LBN_KILLFOCUS = 5;
inline constexpr long long LBS_NOTIFY = 0x1;
inline constexpr long long LBS_SORT = 0x2;
inline constexpr long long LBS_NOREDRAW = 0x4;
inline constexpr long long LBS_MULTIPLESEL = 0x8;
inline constexpr long long LBS_OWNERDRAWFIXED = 0x10;
inline constexpr long long LBS_OWNERDRAWVARIABLE = 0x20;
inline constexpr long long LBS_HASSTRINGS = 0x40;
inline constexpr long long LBS_USETABSTOPS = 0x80;
inline constexpr long long LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr long long LBS_MULTICOLUMN = 0x200;
inline constexpr long long LBS_WANTKEYBOARDINPUT = 0x400;
inline constexpr long long LBS_EXTENDEDSEL = 0x800;
inline constexpr long long LBS_DISABLENOSCROLL = 0x1000;
inline constexpr long long LBS_NODATA = 0x2000;
inline constexpr long long LBS_NOSEL = 0x4000;
inline constexpr long long LBS_COMBOBOX = 0x8000;
inline constexpr unsigned CB_GETEDITSEL = 0x140;
inline constexpr unsigned CB_LIMITTEXT = 0x141;
inline constexpr unsigned CB_SETEDITSEL = 0x142;
inline constexpr unsigned CB_ADDSTRING = 0x143;
inline constexpr unsigned CB_DELETESTRING = 0x144;
inline constexpr unsigned CB_DIR = 0x145;
inline constexpr unsigned CB_GETCOUNT = 0x146;
inline constexpr unsigned CB_GETCURSEL = 0x147;
inline constexpr unsigned CB_GETLBTEXT = 0x148;
inline constexpr unsigned CB_GETLBTEXTLEN = 0x149;
inline constexpr unsigned CB_INSERTSTRING = 0x14A;
inline constexpr unsigned CB_RESETCONTENT = 0x14B;
inline constexpr unsigned CB_FINDSTRING = 0x14C;
inline constexpr unsigned CB_SELECTSTRING = 0x14D;
inline constexpr unsigned CB_SETCURSEL = 0x14E;
inline constexpr unsigned CB_SHOWDROPDOWN = 0x14F;
inline constexpr unsigned CB_GETITEMDATA = 0x150;
inline constexpr unsigned CB_SETITEMDATA = 0x151;
inline constexpr unsigned CB_GETDROPPEDCONTROLRECT = 0x152;
inline constexpr unsigned CB_SETITEMHEIGHT = 0x153;
inline constexpr unsigned CB_GETITEMHEIGHT = 0x154;
inline constexpr unsigned CB_SETEXTENDEDUI = 0x155;
inline constexpr unsigned CB_GETEXTENDEDUI = 0x156;
inline constexpr unsigned CB_GETDROPPEDSTATE = 0x157;
inline constexpr unsigned CB_FINDSTRINGEXACT = 0x158;
inline constexpr unsigned CB_SETLOCALE = 0x159;
inline constexpr unsigned CB_GETLOCALE = 0x15A;
inline constexpr unsigned CB_GETTOPINDEX = 0x15B;
inline constexpr unsigned CB_SETTOPINDEX = 0x15C;
inline constexpr unsigned CB_GETHORIZONTALEXTENT = 0x15D;
inline constexpr unsigned CB_SETHORIZONTALEXTENT = 0x15E;
inline constexpr unsigned CB_GETDROPPEDWIDTH = 0x15F;
inline constexpr unsigned CB_SETDROPPEDWIDTH = 0x160;
inline constexpr unsigned CB_INITSTORAGE = 0x161;
inline constexpr unsigned CB_MULTIPLEADDSTRING = 0x163;
inline constexpr unsigned CB_GETCOMBOBOXINFO = 0x164;
inline constexpr unsigned CB_SETMINVISIBLE = 0x1701;
inline constexpr unsigned CB_GETMINVISIBLE = 0x1702;
inline constexpr unsigned CB_SETCUEBANNER = 0x1703;
inline constexpr unsigned CB_GETCUEBANNER = 0x1704;
inline constexpr long long CB_OKAY = 0;
inline constexpr long long CB_ERR = -1;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_DBLCLK = 2;
inline constexpr unsigned CBN_SETFOCUS = 3;
inline constexpr unsigned CBN_KILLFOCUS = 4;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned CBN_EDITUPDATE = 6;
inline constexpr unsigned CBN_DROPDOWN = 7;
inline constexpr unsigned CBN_CLOSEUP = 8;
inline constexpr unsigned CBN_SELENDOK = 9;
inline constexpr unsigned CBN_SELENDCANCEL = 10;
// The three kinds share two bits. CBS_DROPDOWNLIST (3) contains both others, so a test for
// CBS_DROPDOWN alone would match it too.
inline constexpr long long CBS_SIMPLE = 0x1;
inline constexpr long long CBS_DROPDOWN = 0x2;
inline constexpr long long CBS_DROPDOWNLIST = 0x3;
inline constexpr long long CBS_OWNERDRAWFIXED = 0x10;
inline constexpr long long CBS_OWNERDRAWVARIABLE = 0x20;
inline constexpr long long CBS_AUTOHSCROLL = 0x40;
inline constexpr long long CBS_OEMCONVERT = 0x80;
inline constexpr long long CBS_SORT = 0x100;
inline constexpr long long CBS_HASSTRINGS = 0x200;
inline constexpr long long CBS_NOINTEGRALHEIGHT = 0x400;
inline constexpr long long CBS_DISABLENOSCROLL = 0x800;
inline constexpr long long CBS_UPPERCASE = 0x2000;
inline constexpr long long CBS_LOWERCASE = 0x4000;
inline constexpr unsigned WM_MOUSEMOVE = 0x200;
inline constexpr unsigned SBM_SETPOS = 0xE0;
inline constexpr unsigned SBM_GETPOS = 0xE1;
inline constexpr unsigned SBM_SETRANGE = 0xE2;
inline constexpr unsigned SBM_GETRANGE = 0xE3;
inline constexpr unsigned SBM_ENABLE_ARROWS = 0xE4;
inline constexpr unsigned SBM_SETRANGEREDRAW = 0xE6;
inline constexpr unsigned SBM_SETSCROLLINFO = 0xE9;
inline constexpr unsigned SBM_GETSCROLLINFO = 0xEA;
inline constexpr unsigned SBM_GETSCROLLBARINFO = 0xEB;
// A vertical bar is marked by this bit; a horizontal one is marked by its absence.
inline constexpr long long SBS_VERT = 0x1;
inline constexpr long long SBS_SIZEBOX = 0x8;
inline constexpr long long SBS_SIZEGRIP = 0x10;
// The SIF_ values are the bits of ScrollInfo::mask; range covers both min and max.
inline constexpr unsigned SIF_RANGE = 0x1;
inline constexpr unsigned SIF_PAGE = 0x2;
inline constexpr unsigned SIF_POS = 0x4;
inline constexpr unsigned SIF_DISABLENOSCROLL = 0x8;
inline constexpr unsigned SIF_TRACKPOS = 0x10;
inline constexpr unsigned ESB_DISABLE_LTUP = 0x1;
inline constexpr unsigned ESB_DISABLE_RTDN = 0x2;
// The two arrow bits together, 0x1 | 0x2.
inline constexpr unsigned ESB_DISABLE_BOTH = 0x3;
inline constexpr unsigned VK_F4 = 0x73;
inline constexpr unsigned WM_VKEYTOITEM = 0x2E;
inline constexpr unsigned WM_CHARTOITEM = 0x2F;

}  // namespace simdesk::controls
