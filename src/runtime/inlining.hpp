// Where the compiler's own inlining choices are overruled.
#pragma once

// PY_OUT_OF_LINE keeps a function's frame out of its callers': work done
// before a nested call then holds no stack for the whole of that call, and a
// rare path costs its hot caller nothing. PY_INLINE puts a hot lookup in its
// caller whatever the compiler's size heuristics say: a call and its saved
// registers would cost as much as the lookup itself.
//
// PY_RARE marks what runs once per process, only on the way out or only for
// an error (a name met for the first time, a release at exit): the compiler
// lays the paths that reach it apart from the hot code, which then stays
// dense.
#if defined(_MSC_VER)
#define PY_OUT_OF_LINE __declspec(noinline)
#define PY_INLINE __forceinline
#define PY_RARE __declspec(noinline)
#else
#define PY_OUT_OF_LINE __attribute__((noinline))
#define PY_INLINE __attribute__((always_inline)) inline
#define PY_RARE __attribute__((noinline, cold))
#endif
