// The calling thread's last error, as kernel32 keeps it: a failed call sets
// it (SetLastError), GetLastError reads it back.
#pragma once

#include <exception>
#include <string>

namespace simdesk {

// Something Windows documents that the simulated desktop deliberately leaves
// out (a control's message, say): the call fails loudly instead of answering
// 0. Each face raises NotImplementedError with the text.
class NotModelled : public std::exception {
  public:
    explicit NotModelled(const std::string& what) : what_(what + " is not modelled by the simulated desktop") {}
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::string what_;
};

unsigned last_error();
void set_last_error(unsigned code);

// The Win32 error codes the desktop sets.
inline constexpr unsigned ERROR_FILE_NOT_FOUND = 2;
inline constexpr unsigned ERROR_ACCESS_DENIED = 5;
inline constexpr unsigned ERROR_INVALID_HANDLE = 6;
inline constexpr unsigned ERROR_INVALID_PARAMETER = 87;
inline constexpr unsigned ERROR_MOD_NOT_FOUND = 126;
inline constexpr unsigned ERROR_NOACCESS = 998;
inline constexpr unsigned ERROR_NOT_FOUND = 1168;
inline constexpr unsigned ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr unsigned ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr unsigned ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr unsigned ERROR_INVALID_THREAD_ID = 1444;
inline constexpr unsigned ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr unsigned ERROR_INVALID_ACCEL_HANDLE = 1403;
inline constexpr unsigned ERROR_CHILD_WINDOW_MENU = 1436;
inline constexpr unsigned ERROR_MENU_ITEM_NOT_FOUND = 1456;
inline constexpr unsigned ERROR_TIMEOUT = 1460;

}  // namespace simdesk
