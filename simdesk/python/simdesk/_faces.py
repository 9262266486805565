"""What each face of the simulated desktop exports, in one table: the
functions of pywin32's modules (the core's builtins, each module's share)
and the functions of each DLL for ctypes. The stand-in modules and ctypes'
DLLs take their functions from here; a name not listed is not modelled."""

from __future__ import annotations

from typing import Any

from simdesk import _core

# pywin32's modules: the core's builtins each has. (win32clipboard is
# written over the DLLs' clipboard functions; win32ui over its objects.)
PYWIN32: dict[str, tuple[str, ...]] = {
    "win32gui": (
        "BitBlt", "BringWindowToTop", "ClientToScreen", "CreateCompatibleBitmap", "CreateCompatibleDC",
        "CreateSolidBrush", "CreateWindow", "CreateWindowEx", "DefWindowProc", "DeleteDC", "DeleteObject",
        "DestroyWindow", "DispatchMessage", "EnableWindow", "EnumChildWindows", "EnumPropsEx", "EnumThreadWindows",
        "EnumWindows", "FindWindow", "FindWindowEx", "FlashWindow", "FlashWindowEx", "GetActiveWindow",
        "GetClassName", "GetClientRect", "GetCursorPos", "GetDC", "GetDesktopWindow", "GetDlgCtrlID", "GetDlgItem",
        "GetDoubleClickTime", "GetFocus", "GetForegroundWindow", "GetLayeredWindowAttributes", "GetMessage",
        "GetModuleHandle", "GetParent", "GetPixel", "GetStockObject", "GetSysColor", "GetWindow", "GetWindowDC",
        "GetWindowLong", "GetWindowPlacement", "GetWindowRect", "GetWindowText", "GetWindowTextLength", "HIWORD",
        "InvalidateRect", "IsChild", "IsIconic", "IsWindow", "IsWindowEnabled", "IsWindowVisible", "LOWORD",
        "MoveWindow", "PeekMessage", "PostMessage", "PostQuitMessage", "PostThreadMessage", "PumpMessages",
        "PumpWaitingMessages", "RegisterClass", "ReleaseDC", "ScreenToClient", "SelectObject", "SendMessage",
        "SendMessageTimeout", "SetActiveWindow", "SetFocus", "SetForegroundWindow", "SetLayeredWindowAttributes",
        "SetWindowLong", "SetWindowPlacement", "SetWindowPos", "SetWindowText", "ShowWindow", "TranslateMessage",
        "UnregisterClass", "UpdateWindow", "WindowFromPoint",
        # dialogs
        "CreateDialogIndirect", "CreateDialogIndirectParam", "DialogBoxIndirect", "DialogBoxIndirectParam",
        "EndDialog", "GetDlgItemInt", "GetDlgItemText", "GetNextDlgGroupItem", "GetNextDlgTabItem", "MessageBox",
        "SetDlgItemInt", "SetDlgItemText",
        # menus and accelerator tables
        "AppendMenu", "CheckMenuItem", "CheckMenuRadioItem", "CreateAcceleratorTable", "CreateMenu", "CreatePopupMenu",
        "DeleteMenu", "DestroyAcceleratorTable", "DestroyMenu", "DrawMenuBar", "EnableMenuItem", "GetMenu",
        "GetMenuDefaultItem", "GetMenuItemCount", "GetMenuItemID", "GetMenuItemRect", "GetMenuState", "GetSubMenu",
        "InsertMenu",
        "ModifyMenu", "RemoveMenu", "SetMenu", "SetMenuDefaultItem", "TranslateAccelerator",
        # standard controls
        "Edit_GetLine", "GetScrollInfo", "SetScrollInfo",
    ),
    "win32api": (
        "GetAsyncKeyState", "GetCurrentProcessId", "GetCurrentThreadId", "GetCursorPos", "GetFocus", "GetKeyState",
        "GetModuleHandle", "GetSysColor", "GetSystemMetrics", "GetWindowLong", "HIWORD", "LOWORD", "MAKELONG",
        "MapVirtualKey", "MessageBox", "MessageBoxEx", "PostMessage", "PostQuitMessage", "PostThreadMessage", "RGB", "SendMessage",
        "SetCursorPos", "SetWindowLong", "VkKeyScan", "VkKeyScanEx", "keybd_event", "mouse_event",
    ),
    "win32process": (
        "GetCurrentProcessId", "GetWindowThreadProcessId",
    ),
}

# The functions each DLL has here, by their Windows names; a name that is not
# listed is not modelled. A few have another name in the core library.
DLLS: dict[str, frozenset[str]] = {
    "user32": frozenset({
        "AdjustWindowRect", "AdjustWindowRectEx", "BringWindowToTop", "ClientToScreen", "CloseClipboard",
        "CountClipboardFormats", "CreateWindowExW", "DefWindowProcW", "DestroyWindow", "DispatchMessageW",
        "EmptyClipboard", "EnableWindow", "EnumChildWindows", "EnumClipboardFormats", "EnumPropsExW", "EnumPropsW",
        "EnumThreadWindows", "EnumWindows", "FindWindowExW", "FindWindowW", "FlashWindow", "FlashWindowEx",
        "GetActiveWindow", "GetAsyncKeyState", "GetClassNameW", "GetClientRect", "GetClipboardData", "GetCursorPos",
        "GetDC", "GetDesktopWindow", "GetDlgCtrlID", "GetDlgItem", "GetDoubleClickTime", "GetDpiForWindow",
        "GetFocus", "GetForegroundWindow", "GetKeyState", "GetLayeredWindowAttributes", "GetMessageW", "GetParent",
        "GetPropW", "GetSysColor", "GetSystemMetrics", "GetWindow", "GetWindowDC", "GetWindowLongW",
        "GetWindowPlacement", "GetWindowRect", "GetWindowTextLengthW", "GetWindowTextW", "GetWindowThreadProcessId",
        "InvalidateRect", "IsChild", "IsClipboardFormatAvailable", "IsHungAppWindow", "IsIconic", "IsWindow",
        "IsWindowEnabled", "IsWindowVisible", "IsZoomed", "keybd_event", "KillTimer", "MapVirtualKeyExW",
        "MapVirtualKeyW", "MapWindowPoints", "mouse_event", "MoveWindow", "OpenClipboard", "PeekMessageW",
        "PostMessageW", "PostQuitMessage", "PostThreadMessageW", "PrintWindow", "RegisterClassW", "ReleaseDC",
        "RemovePropW", "ScreenToClient", "SendInput", "SendMessageTimeoutW", "SendMessageW", "SendNotifyMessageW",
        "SetActiveWindow", "SetClipboardData", "SetCoalescableTimer", "SetCursorPos", "SetFocus",
        "SetForegroundWindow", "SetLayeredWindowAttributes", "SetProcessDPIAware", "SetProcessDpiAwarenessContext",
        "SetPropW", "SetTimer", "SetWindowLongW", "SetWindowPlacement", "SetWindowPos", "SetWindowTextW",
        "ShowWindow", "ShowWindowAsync", "TranslateMessage", "UnregisterClassW", "UpdateWindow", "VkKeyScanExW",
        "VkKeyScanW", "WindowFromPoint",
        # dialogs
        "CheckDlgButton", "CheckRadioButton", "CreateDialogIndirectParamW", "DefDlgProcW", "DialogBoxIndirectParamW",
        "EndDialog", "GetDialogBaseUnits", "GetDlgItemInt", "GetDlgItemTextW", "GetNextDlgGroupItem",
        "GetNextDlgTabItem", "IsDialogMessageW", "IsDlgButtonChecked", "MapDialogRect", "MessageBoxExW", "MessageBoxW",
        "SendDlgItemMessageW", "SetDlgItemInt", "SetDlgItemTextW",
        # menus and accelerator tables
        "AppendMenuW", "CheckMenuItem", "CheckMenuRadioItem", "CopyAcceleratorTableW", "CreateAcceleratorTableW",
        "CreateMenu", "CreatePopupMenu", "DeleteMenu", "DestroyAcceleratorTable", "DestroyMenu", "DrawMenuBar",
        "EnableMenuItem", "GetMenu", "GetMenuDefaultItem", "GetMenuItemCount", "GetMenuItemID", "GetMenuItemRect",
        "GetMenuState",
        "GetMenuStringW", "GetSubMenu", "HiliteMenuItem", "InsertMenuW", "IsMenu", "ModifyMenuW", "RemoveMenu",
        "SetMenu", "SetMenuDefaultItem", "TranslateAcceleratorW",
        # standard controls
        "GetComboBoxInfo", "GetScrollInfo", "GetScrollPos", "GetScrollRange", "SetScrollInfo", "SetScrollPos",
        "SetScrollRange", "ShowScrollBar",
    }),
    "kernel32": frozenset({
        "GetCurrentProcessId", "GetCurrentThreadId", "GetLastError", "GetModuleHandleW", "GlobalAlloc", "GlobalFree",
        "GlobalLock", "GlobalSize", "GlobalUnlock", "SetLastError",
    }),
    "gdi32": frozenset({
        "BitBlt", "CreateCompatibleBitmap", "CreateCompatibleDC", "CreateSolidBrush", "DeleteDC", "DeleteObject",
        "GetBitmapBits", "GetDeviceCaps", "GetDIBits", "GetPixel", "GetStockObject", "SelectObject",
    }),
    "shcore": frozenset({"GetProcessDpiAwareness", "SetProcessDpiAwareness"}),
    "msvcrt": frozenset({"wcsncpy"}),
}
SYMBOLS = {("msvcrt", "wcsncpy"): "simdesk_wcsncpy"}


def functions(module: str) -> dict[str, Any]:
    """The core's builtins a pywin32 module has, by name."""
    return {name: getattr(_core, name) for name in PYWIN32[module]}
