// Multistart members: msaddjob and msaddcustompreset (one procedure: start
// values, a dictionary of control settings, a job object), msaddpreset and
// msclear.  The job and data objects are held by the problem until msclear
// (or the problem's release), so that the library's pointers to them stay
// valid for the callbacks.
#include <Python.h>

#include <cstring>

#include "binding/members.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "module/errors.h"
#include "module/pyref.h"
#include "problem/controls.h"
#include "problem/problem.h"

namespace {

constexpr int CTRL_INT = 1, CTRL_DBL = 2;

// Keeps obj alive as long as the problem's jobs: 0, or -1 with an error.
int hold_object(problem_s *p, PyObject *obj) {
  if (p->ms_objects == nullptr && (p->ms_objects = PyList_New(0)) == nullptr) return -1;
  return PyList_Append(p->ms_objects, obj);
}

// The four control arrays of a job, from the dictionary `control`.
struct job_controls {
  zo_Block<int> iid, ival, did;
  zo_Block<double> dval;
  int ni = 0, nd = 0;
};

int convert_controls(PyObject *control, job_controls &jc) {
  if (!PyDict_Check(control)) {
    PyErr_SetString(zpy_interf_exc,
                    "Incorrect argument 'control' in msaddcustompreset/msaddjob: must be a dictionary");
    return -1;
  }
  size_t n = static_cast<size_t>(PyDict_Size(control));
  size_t cap = n > 0 ? n : 1;
  if (!jc.iid.alloc(cap) || !jc.ival.alloc(cap) || !jc.did.alloc(cap) || !jc.dval.alloc(cap)) return -1;
  Py_ssize_t pos = 0;
  PyObject *key = nullptr, *value = nullptr;  // borrowed
  while (PyDict_Next(control, &pos, &key, &value)) {
    if (!PyUnicode_Check(key)) {
      PyErr_SetString(zpy_interf_exc,
                      "Incorrect key in parameter 'control' (all keys must be strings) of msaddcustompreset/msaddjob");
      return -1;
    }
    int id = 0, type = 0;
    int found = control_lookup(key, &id, &type);
    if (found < 0) return -1;
    if (found == 0) {
      PyErr_Format(zpy_interf_exc, "Unknown control %S in msaddcustompreset/msaddjob", key);
      return -1;
    }
    if (type == CTRL_INT) {
      long v = PyLong_AsLong(value);
      if (v == -1 && PyErr_Occurred()) return -1;
      jc.iid.get()[jc.ni] = id;
      jc.ival.get()[jc.ni++] = static_cast<int>(v);
    } else if (type == CTRL_DBL) {
      double v = PyFloat_AsDouble(value);
      if (v == -1.0 && PyErr_Occurred()) return -1;
      jc.did.get()[jc.nd] = id;
      jc.dval.get()[jc.nd++] = v;
    } else {
      PyErr_SetString(zpy_interf_exc, "Only integer and double controls allowed in msaddcustompreset/msaddjob");
      return -1;
    }
  }
  return 0;
}

}  // namespace

// msaddjob(description, ivcols, ivvalues, control, job_object) and
// msaddcustompreset(description, preset, count, ivcols, ivvalues, control,
// job_object): the columns and values were converted by the driver.
PyObject *member_msaddjob(problem_s *p, const member_def &m, member_ctx &c) {
  const bool custom = std::strcmp(m.name, "msaddcustompreset") == 0;
  const int at = custom ? 3 : 1;  // ivcols, then ivvalues, control, job_object
  job_controls jc;
  if (convert_controls(c.v[at + 2].o, jc) != 0) return nullptr;
  PyObject *job = c.v[at + 3].o;
  const int ncols = c.n(0);
  int rc = custom ? zrnxapi::CallLib(ZRNLmsaddcustompreset, p->nlprob, c.v[0].s, c.v[1].i, c.v[2].i, ncols,
                                     c.a<int>(at), c.a<double>(at + 1), jc.ni, jc.iid.get(), jc.ival.get(), jc.nd,
                                     jc.did.get(), jc.dval.get(), static_cast<void *>(job))
                  : zrnxapi::CallLib(ZRNLmsaddjob, p->nlprob, c.v[0].s, ncols, c.a<int>(at), c.a<double>(at + 1),
                                     jc.ni, jc.iid.get(), jc.ival.get(), jc.nd, jc.did.get(), jc.dval.get(),
                                     static_cast<void *>(job));
  if (rc != 0) return nullptr;
  if (hold_object(p, job) != 0) return nullptr;
  Py_RETURN_NONE;
}

// msaddpreset(description, preset, maxjobs, data).
PyObject *member_msaddpreset(problem_s *p, const member_def &, member_ctx &c) {
  PyObject *data = c.v[3].o;
  if (zrnxapi::CallLib(ZRNLmsaddpreset, p->nlprob, c.v[0].s, c.v[1].i, c.v[2].i, static_cast<void *>(data)) != 0)
    return nullptr;
  if (hold_object(p, data) != 0) return nullptr;
  Py_RETURN_NONE;
}

// msclear(): the jobs go, and with them the objects held for them.
PyObject *member_msclear(problem_s *p, const member_def &, member_ctx &) {
  if (zrnxapi::CallLib(ZRNLmsclear, p->nlprob) != 0) return nullptr;
  Py_CLEAR(p->ms_objects);
  Py_RETURN_NONE;
}
