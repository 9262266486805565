// Where the compiler's own inlining choices are overruled.
#pragma once

// PY_OUT_OF_LINE keeps a function's frame out of its callers': work done
// before a nested call then holds no stack for the whole of that call, and a
// rare path costs its hot caller nothing. PY_INLINE puts a hot lookup in its
// caller whatever the compiler's size heuristics say: a call and its saved
// registers would cost as much as the lookup itself.
#if defined(_MSC_VER)
#define PY_OUT_OF_LINE __declspec(noinline)
#define PY_INLINE __forceinline
#else
#define PY_OUT_OF_LINE __attribute__((noinline))
#define PY_INLINE __attribute__((always_inline)) inline
#endif
