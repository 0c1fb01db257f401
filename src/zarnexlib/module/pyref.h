// Owning references to Python objects.
#pragma once

#include <Python.h>

#include <utility>

// Holds one strong reference and releases it when it goes out of scope.
// Borrowed references are plain PyObject* and are never put in a PyRef
// without Py_NewRef.
class PyRef {
 public:
  PyRef() = default;
  explicit PyRef(PyObject *owned) : p_(owned) {}  // steals the reference
  PyRef(const PyRef &) = delete;
  PyRef &operator=(const PyRef &) = delete;
  PyRef(PyRef &&o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  PyRef &operator=(PyRef &&o) noexcept {
    if (this != &o) {
      Py_XDECREF(p_);
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~PyRef() { Py_XDECREF(p_); }

  static PyRef borrow(PyObject *borrowed) { return PyRef(Py_XNewRef(borrowed)); }

  PyObject *get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference to the caller.
  PyObject *release() { return std::exchange(p_, nullptr); }
  void reset(PyObject *owned = nullptr) {
    PyObject *old = p_;
    p_ = owned;
    Py_XDECREF(old);
  }

 private:
  PyObject *p_ = nullptr;
};
