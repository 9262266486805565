/*
 * Holds one error code per thread; reading it does not clear it.
 */
#include "errors.hpp"

namespace simdesk {
namespace {
// Each new thread starts at 0.
thread_local unsigned thread_last_error = 0;
}  // namespace

unsigned last_error() { return thread_last_error; }
void set_last_error(unsigned code) { thread_last_error = code; }

}  // namespace simdesk
