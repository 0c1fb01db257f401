/*
 * Turns str or bytes names into C strings and their byte lengths, and raises TypeError for any
 * other type.
 */
#include "module/strings.h"

const char *pyStrToStr(PyObject *obj, PyObject **temp) {
  *temp = nullptr;
  if (PyUnicode_Check(obj)) {
    // The UTF-8 buffer is cached inside the str object itself.
    return PyUnicode_AsUTF8(obj);
  }
  if (PyBytes_Check(obj)) return PyBytes_AS_STRING(obj);
  PyErr_SetString(PyExc_TypeError, "expected a str or bytes name");
  return nullptr;
}

Py_ssize_t pyStrLen(PyObject *obj) {
  if (PyUnicode_Check(obj)) {
    Py_ssize_t len = 0;
    if (PyUnicode_AsUTF8AndSize(obj, &len) != nullptr) return len;
    // A str with no UTF-8 form gets its length from an ASCII encoding instead; if that also fails,
    // its error is left set.
    PyErr_Clear();
    PyObject *ascii = PyUnicode_AsASCIIString(obj);
    if (ascii == nullptr) return -1;
    len = PyBytes_GET_SIZE(ascii);
    Py_DECREF(ascii);
    return len;
  }
  if (PyBytes_Check(obj)) return PyBytes_GET_SIZE(obj);
  PyErr_SetString(PyExc_TypeError, "expected a str or bytes name");
  return -1;
}
