// The Win32 constant values the core acts on (the Python side has them all in win32con).
#pragma once

namespace simdesk::win32 {

// Error codes (GetLastError).
inline constexpr unsigned ERROR_ACCESS_DENIED = 5;
inline constexpr unsigned ERROR_INVALID_PARAMETER = 87;
// The windows code throws this through Failure when a handle is not in the window map: an unknown
// parent in create_window, an unknown target in destroy_window.
inline constexpr unsigned ERROR_INVALID_WINDOW_HANDLE = 1400;
// create_window checks this after the class and before it looks up the parent, so a WS_CHILD
// request with parent 0 gets this code and not ERROR_INVALID_WINDOW_HANDLE.
inline constexpr unsigned ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr unsigned ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr unsigned ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr unsigned ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr unsigned ERROR_CLASS_HAS_WINDOWS = 1412;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// show_window handles the four minimizing commands in one case: each also makes a hidden window
// visible, and none of them activates it.
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
// Returns the window to its normal state as SW_SHOWNORMAL does, but without activation. SW_SHOWNA
// differs again: it leaves a minimized or maximized state as it is.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;

// SetWindowPos.
inline constexpr long long HWND_TOP = 0;
// set_window_pos tests for the four pseudo handles before it looks a handle up, so no real window
// may have 0, 1, -1 or -2 as its handle.
inline constexpr long long HWND_BOTTOM = 1;
// Negative, so it matches only a sign-extended handle: 0xFFFFFFFF widened without its sign is
// 4294967295 and is looked up as an ordinary window.
inline constexpr long long HWND_TOPMOST = -1;
inline constexpr long long HWND_NOTOPMOST = -2;
// The SWP_NO flags switch steps off. Flags of 0 therefore move, size, reorder and activate, all in
// one call.
inline constexpr unsigned SWP_NOSIZE = 0x1;
inline constexpr unsigned SWP_NOMOVE = 0x2;
inline constexpr unsigned SWP_NOZORDER = 0x4;
inline constexpr unsigned SWP_NOACTIVATE = 0x10;
// Tested before SWP_HIDEWINDOW, so the window is shown when both bits are given.
inline constexpr unsigned SWP_SHOWWINDOW = 0x40;
inline constexpr unsigned SWP_HIDEWINDOW = 0x80;

// Window longs and styles.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_HINSTANCE = -6;
// Includes WS_CAPTION and WS_THICKFRAME. In frame_insets that gives sides of 8 and a top of 8 + 23
// = 31, the same numbers as the defaults of Insets.
inline constexpr long long WS_OVERLAPPEDWINDOW = 0x00CF0000;
// Zero, so it cannot be tested with a mask. create_window recognises an overlapped window by the
// absence of both WS_CHILD and WS_POPUP.
inline constexpr long long WS_OVERLAPPED = 0x0;
// Positive here, but a style passed through as_int32 has this as its sign bit and becomes
// negative. Mask tests still work on such a value; comparing whole styles needs both sides in the
// same form.
inline constexpr long long WS_POPUP = 0x80000000;
inline constexpr long long WS_CHILD = 0x40000000;
// This bit, WS_VISIBLE, WS_DISABLED and WS_MAXIMIZE mirror fields of Window. create_window and
// set_window_long strip them from the stored style, and window_long puts them back from the
// fields.
inline constexpr long long WS_MINIMIZE = 0x20000000;
inline constexpr long long WS_VISIBLE = 0x10000000;
inline constexpr long long WS_DISABLED = 0x08000000;
inline constexpr long long WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. Test it with (style & WS_CAPTION) == WS_CAPTION,
// since a bare mask test also succeeds for a window that has only a border.
inline constexpr long long WS_CAPTION = 0x00C00000;
inline constexpr long long WS_BORDER = 0x00800000;
inline constexpr long long WS_DLGFRAME = 0x00400000;
inline constexpr long long WS_THICKFRAME = 0x00040000;
// This bit and WS_TABSTOP also lie inside WS_OVERLAPPEDWINDOW, where they stand for the minimize
// and maximize boxes. They mean group and tab stop on controls only.
inline constexpr long long WS_GROUP = 0x00020000;
inline constexpr long long WS_TABSTOP = 0x00010000;
inline constexpr long long WS_EX_DLGMODALFRAME = 0x1;
// Held as Window::topmost and not in the stored extended style, because the Z-order bands are
// built from that field.
inline constexpr long long WS_EX_TOPMOST = 0x8;
inline constexpr long long WS_EX_CLIENTEDGE = 0x200;
inline constexpr long long WS_EX_STATICEDGE = 0x20000;
inline constexpr long long WS_EX_NOACTIVATE = 0x08000000;
// The signed reading of 0x80000000. The LL suffix matters: without it the literal is unsigned and
// its negation is positive. create_window compares after as_int32, so the signed and the unsigned
// spelling both match.
inline constexpr long long CW_USEDEFAULT = -0x80000000LL;

// Class styles.
inline constexpr unsigned CS_DBLCLKS = 0x8;

// GetWindow.
inline constexpr unsigned GW_HWNDFIRST = 0;
inline constexpr unsigned GW_HWNDLAST = 1;
// Next means further down: the front of the Z-order is the top window. For children it means the
// next entry of the parent's list. Desktop::relative answers 0 past either end.
inline constexpr unsigned GW_HWNDNEXT = 2;
inline constexpr unsigned GW_HWNDPREV = 3;
// Answered from the window itself before its siblings are consulted, as GW_CHILD is.
inline constexpr unsigned GW_OWNER = 4;
inline constexpr unsigned GW_CHILD = 5;

// System colours (GetSysColor) and stock objects.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

// Window notifications and the text and paint messages.
inline constexpr unsigned WM_CREATE = 0x1;
// destroy_window sends this to the parent first and then to its descendants, while all of them can
// still be found. WM_NCDESTROY follows in the opposite order, children before parent.
inline constexpr unsigned WM_DESTROY = 0x2;
inline constexpr unsigned WM_MOVE = 0x3;
// Desktop::resized sends this before WM_MOVE, with one of the SIZE_ values in wparam and the
// client size packed into lparam.
inline constexpr unsigned WM_SIZE = 0x5;
inline constexpr unsigned WM_ACTIVATE = 0x6;
inline constexpr unsigned WM_SETFOCUS = 0x7;
inline constexpr unsigned WM_KILLFOCUS = 0x8;
inline constexpr unsigned WM_ENABLE = 0xA;
inline constexpr unsigned WM_PAINT = 0xF;
inline constexpr unsigned WM_CLOSE = 0x10;
inline constexpr unsigned WM_ERASEBKGND = 0x14;
// A result of 0 refuses the window. WM_CREATE has the opposite convention, where 0 accepts and -1
// refuses, so the two results must not be tested alike.
inline constexpr unsigned WM_NCCREATE = 0x81;
inline constexpr unsigned WM_NCDESTROY = 0x82;
inline constexpr unsigned WM_COMMAND = 0x111;
inline constexpr unsigned WM_CUT = 0x300;
inline constexpr unsigned WM_COPY = 0x301;
inline constexpr unsigned WM_PASTE = 0x302;
inline constexpr unsigned WM_CLEAR = 0x303;
inline constexpr long long WA_INACTIVE = 0;
inline constexpr long long WA_ACTIVE = 1;
inline constexpr long long WA_CLICKACTIVE = 2;
// The SIZE_ values are numbered differently from the SW_ commands: maximized is 2 here, while 2 as
// a command is SW_SHOWMINIMIZED.
inline constexpr long long SIZE_RESTORED = 0;
inline constexpr long long SIZE_MINIMIZED = 1;
inline constexpr long long SIZE_MAXIMIZED = 2;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// The virtual screen's origin is negative when a monitor lies to the left of or above the primary
// one, so it must be kept signed.
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;
// Frames, captions, menus, scroll bars and the work area (GetSystemMetrics).
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;  // SM_CXFIXEDFRAME
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;  // SM_CXSIZEFRAME
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXMINIMIZED = 57;
inline constexpr int SM_CYMINIMIZED = 58;
inline constexpr int SM_CXMAXTRACK = 59;
inline constexpr int SM_CYMAXTRACK = 60;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52;
inline constexpr int SM_CYSMSIZE = 53;
inline constexpr int SM_CXMENUSIZE = 54;
inline constexpr int SM_CYMENUSIZE = 55;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;
inline constexpr int SM_CXPADDEDBORDER = 92;
inline constexpr unsigned WM_TIMER = 0x113;
// In hit testing this counts only together with WS_EX_LAYERED and layered attributes that have
// been set; layered_hole then lets every point through.
inline constexpr long long WS_EX_TRANSPARENT = 0x20;
inline constexpr long long WS_EX_LAYERED = 0x80000;
// A bit that may be combined with LWA_ALPHA. In layered_hole an alpha of 0 makes the whole window
// a hole, and the colour key is looked at only after that.
inline constexpr unsigned LWA_COLORKEY = 1;
inline constexpr unsigned LWA_ALPHA = 2;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;

// Mouse messages.
inline constexpr unsigned WM_LBUTTONDOWN = 0x201;
inline constexpr unsigned WM_LBUTTONUP = 0x202;
// Windows sends this in place of the second button-down, and only to windows whose class has
// CS_DBLCLKS.
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x204;
inline constexpr unsigned WM_RBUTTONUP = 0x205;
inline constexpr unsigned WM_RBUTTONDBLCLK = 0x206;
inline constexpr unsigned WM_MBUTTONDOWN = 0x207;
inline constexpr unsigned WM_MBUTTONUP = 0x208;
inline constexpr unsigned WM_MBUTTONDBLCLK = 0x209;
// The signed wheel distance is in the high word of wparam and the key flags in the low word.
// Unlike the client-area button messages, lparam holds screen coordinates.
inline constexpr unsigned WM_MOUSEWHEEL = 0x20A;
// The non-client messages carry a hit-test code such as HTCAPTION in wparam and screen coordinates
// in lparam.
inline constexpr unsigned WM_NCLBUTTONDOWN = 0xA1;
inline constexpr unsigned WM_NCLBUTTONUP = 0xA2;
inline constexpr unsigned WM_NCLBUTTONDBLCLK = 0xA3;
inline constexpr unsigned WM_NCRBUTTONDOWN = 0xA4;
inline constexpr unsigned WM_NCRBUTTONUP = 0xA5;
inline constexpr unsigned WM_NCRBUTTONDBLCLK = 0xA6;
inline constexpr unsigned WM_NCMBUTTONDOWN = 0xA7;
inline constexpr unsigned WM_NCMBUTTONUP = 0xA8;
inline constexpr unsigned WM_NCMBUTTONDBLCLK = 0xA9;
inline constexpr long long HTCAPTION = 2;
inline constexpr long long HTMENU = 5;

inline constexpr unsigned MK_LBUTTON = 0x1;
inline constexpr unsigned MK_RBUTTON = 0x2;
inline constexpr unsigned MK_SHIFT = 0x4;
inline constexpr unsigned MK_CONTROL = 0x8;
// The MK_ bits are not the VK_ codes: the middle button is 0x10 here and 0x04 as VK_MBUTTON, while
// 0x4 here is Shift.
inline constexpr unsigned MK_MBUTTON = 0x10;

// Raster operations and GetDeviceCaps.
inline constexpr unsigned SRCCOPY = 0x00CC0020;
// A modifier combined with an operation such as SRCCOPY, so a raster code must have this bit
// masked off before it is compared.
inline constexpr unsigned CAPTUREBLT = 0x40000000;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// The vertical value comes first in this pair, the reverse of HORZRES and VERTRES.
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;

// PrintWindow.
inline constexpr unsigned PW_CLIENTONLY = 0x1;

// Keyboard messages and keybd_event flags.
inline constexpr unsigned WM_USER = 0x400;
inline constexpr unsigned WM_SETTEXT = 0xC;
inline constexpr unsigned WM_GETTEXT = 0xD;
inline constexpr unsigned WM_GETTEXTLENGTH = 0xE;
inline constexpr unsigned WM_KEYDOWN = 0x100;
inline constexpr unsigned WM_KEYUP = 0x101;
inline constexpr unsigned WM_CHAR = 0x102;
// The SYS forms are used while Alt is held without Ctrl, and for F10.
inline constexpr unsigned WM_SYSKEYDOWN = 0x104;
inline constexpr unsigned WM_SYSKEYUP = 0x105;
inline constexpr unsigned WM_SYSCHAR = 0x106;
inline constexpr unsigned WM_QUIT = 0x12;
inline constexpr unsigned SMTO_BLOCK = 0x1;
inline constexpr unsigned SMTO_ABORTIFHUNG = 0x2;
inline constexpr unsigned KEYEVENTF_EXTENDEDKEY = 0x1;
// There is no flag for a press: a keyboard event without this bit is a key going down.
inline constexpr unsigned KEYEVENTF_KEYUP = 0x2;
inline constexpr unsigned KEYEVENTF_UNICODE = 0x4;
inline constexpr unsigned KEYEVENTF_SCANCODE = 0x8;

// Virtual keys (letters and digits are their ASCII capitals).
inline constexpr unsigned VK_LBUTTON = 0x01;
inline constexpr unsigned VK_RBUTTON = 0x02;
inline constexpr unsigned VK_MBUTTON = 0x04;
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_CLEAR = 0x0C;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_CAPITAL = 0x14;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_LWIN = 0x5B;
inline constexpr unsigned VK_RWIN = 0x5C;
inline constexpr unsigned VK_APPS = 0x5D;
// The digits are contiguous, so a digit is its code less VK_NUMPAD0: 0x65 is 5.
inline constexpr unsigned VK_NUMPAD0 = 0x60;
inline constexpr unsigned VK_NUMPAD9 = 0x69;
inline constexpr unsigned VK_MULTIPLY = 0x6A;
inline constexpr unsigned VK_ADD = 0x6B;
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_DECIMAL = 0x6E;
inline constexpr unsigned VK_DIVIDE = 0x6F;
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F10 = 0x79;
inline constexpr unsigned VK_F11 = 0x7A;
inline constexpr unsigned VK_F12 = 0x7B;
inline constexpr unsigned VK_NUMLOCK = 0x90;
inline constexpr unsigned VK_SCROLL = 0x91;
inline constexpr unsigned VK_PACKET = 0xE7;
// The sided keys come in left and right pairs in the order of VK_SHIFT, VK_CONTROL and VK_MENU.
// 0xA3 is 3 above this one, 3 / 2 = 1, and 0x10 + 1 is VK_CONTROL.
inline constexpr unsigned VK_LSHIFT = 0xA0;
inline constexpr unsigned VK_RSHIFT = 0xA1;
inline constexpr unsigned VK_LCONTROL = 0xA2;
inline constexpr unsigned VK_RCONTROL = 0xA3;
inline constexpr unsigned VK_LMENU = 0xA4;
inline constexpr unsigned VK_RMENU = 0xA5;
inline constexpr unsigned VK_OEM_1 = 0xBA;
inline constexpr unsigned VK_OEM_PLUS = 0xBB;
inline constexpr unsigned VK_OEM_COMMA = 0xBC;
inline constexpr unsigned VK_OEM_MINUS = 0xBD;
inline constexpr unsigned VK_OEM_PERIOD = 0xBE;
inline constexpr unsigned VK_OEM_2 = 0xBF;
inline constexpr unsigned VK_OEM_3 = 0xC0;
inline constexpr unsigned VK_OEM_4 = 0xDB;
inline constexpr unsigned VK_OEM_5 = 0xDC;
inline constexpr unsigned VK_OEM_6 = 0xDD;
inline constexpr unsigned VK_OEM_7 = 0xDE;

// mouse_event flags.
inline constexpr unsigned MOUSEEVENTF_MOVE = 0x1;
inline constexpr unsigned MOUSEEVENTF_LEFTDOWN = 0x2;
// Each button's up flag is its down flag shifted left by one, as 0x2 and 0x4 here.
inline constexpr unsigned MOUSEEVENTF_LEFTUP = 0x4;
inline constexpr unsigned MOUSEEVENTF_RIGHTDOWN = 0x8;
inline constexpr unsigned MOUSEEVENTF_RIGHTUP = 0x10;
inline constexpr unsigned MOUSEEVENTF_MIDDLEDOWN = 0x20;
inline constexpr unsigned MOUSEEVENTF_MIDDLEUP = 0x40;
inline constexpr unsigned MOUSEEVENTF_WHEEL = 0x800;
inline constexpr unsigned MOUSEEVENTF_VIRTUALDESK = 0x4000;
// With this flag the coordinates run from 0 to 65535 across the screen instead of being relative
// steps; MOUSEEVENTF_VIRTUALDESK stretches that range over all monitors.
inline constexpr unsigned MOUSEEVENTF_ABSOLUTE = 0x8000;

}  // namespace simdesk::win32
