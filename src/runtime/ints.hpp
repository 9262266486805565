// Arithmetic and comparisons of handles, with Python's semantics for any
// object types and the interpreter's own fast case for small exact ints.
#pragma once

#include "runtime/handles.hpp"

namespace py {

// Both values are exact ints of one machine word, as most coordinates are:
// the interpreter's own fast case. Everything else (floats, bools and other
// int subclasses, huge ints, objects with operators of their own) takes the
// generic protocol, with its exact results and errors.
inline bool small_ints(PyObject* a, PyObject* b, Py_ssize_t& x, Py_ssize_t& y) {
    if (!PyLong_CheckExact(a) || !PyLong_CheckExact(b)) return false;
    auto* long_a = reinterpret_cast<PyLongObject*>(a);
    auto* long_b = reinterpret_cast<PyLongObject*>(b);
    if (!PyUnstable_Long_IsCompact(long_a) || !PyUnstable_Long_IsCompact(long_b)) return false;
    // Compact values have at most 30 bits: their sums and quotients fit.
    x = PyUnstable_Long_CompactValue(long_a);
    y = PyUnstable_Long_CompactValue(long_b);
    return true;
}

inline bool compare_values(Py_ssize_t x, Py_ssize_t y, int op) {
    switch (op) {
        case Py_LT: return x < y;
        case Py_LE: return x <= y;
        case Py_EQ: return x == y;
        case Py_NE: return x != y;
        case Py_GT: return x > y;
        default: return x >= y;  // Py_GE
    }
}

template <class Self>
Ref Operations<Self>::add(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return integer(x + y);
    return Ref::steal(PyNumber_Add(ptr(), other));
}
template <class Self>
Ref Operations<Self>::sub(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return integer(x - y);
    return Ref::steal(PyNumber_Subtract(ptr(), other));
}
template <class Self>
Ref Operations<Self>::floordiv(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y) && y != 0) {
        Py_ssize_t quotient = x / y;
        if (x % y != 0 && (x < 0) != (y < 0)) --quotient;  // toward minus infinity, as Python rounds
        return integer(quotient);
    }
    return Ref::steal(PyNumber_FloorDivide(ptr(), other));
}
template <class Self>
Ref Operations<Self>::compare(PyObject* other, int op) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return boolean(compare_values(x, y, op));
    return Ref::steal(PyObject_RichCompare(ptr(), other, op));
}

}  // namespace py
