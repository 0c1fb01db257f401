// zarnex.constraint: construction, the descriptor-word accessors, attributes
// and copies of a constraint lb <= body <= ub.
#include "model/constraint.h"

#include <structmember.h>

#include <cmath>
#include <cstring>

#include "model/descriptor.h"
#include "model/expr.h"
#include "model/numbers.h"
#include "model/print.h"
#include "model/sidemaps.h"
#include "model/var.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

using zrn_word::bit;
using zrn_word::map_failure;

// The common values of the bound codes 0 to 2.
constexpr double LB_COMMON[3] = {-ZRN_INFINITY, 0.0, 1.0};
// Codes 0 to 2 stand for the three commonest bounds, which then need no map entry.
// constraint_setub gives code 0 to any ub at or above ZRN_INFINITY, 1 to 0.0 and 2 to 1.0. Any
// other value, say 4.0, gets MAP_CODE and is kept in zrn_py_env.con_ub under the constraint's
// serial.
constexpr double UB_COMMON[3] = {ZRN_INFINITY, 0.0, 1.0};

// Marks of constructor arguments that were not given.
constexpr double LB_ABSENT = -2e20;
// The marks are found by exact comparison in init_fields, so a bound passed as exactly -2e20 or
// 2e20 counts as not given. With both bounds absent, the infeasibility test ub + 1e-6 < lb
// compares 2e20 with -2e20 and never fires.
constexpr double UB_ABSENT = 2e20;
// Equal to LB_ABSENT, so an rhs of exactly -2e20 counts as not given.
constexpr double RHS_ABSENT = -2e20;
// The "l" format of init_fields reads sense as a long, so 0 is the only value taken as no sense.
constexpr long SENSE_ABSENT = 0;

// Only these three codes set bounds from rhs in check_rhs and init_fields; any other nonzero sense
// leaves the constraint free.
constexpr long SENSE_LEQ = 1;
constexpr long SENSE_GEQ = 2;
constexpr long SENSE_EQ = 3;

const char *const ARGS_REQUIRED_MSG =
    "Arguments required for zarnex.constraint(): constraint OR {body, lb and/or ub} OR {body,sense,rhs}.";
const char *const RHS_AND_BOUNDS_MSG = "Cannot create constraint by specifying both rhs AND lb/ub.";


// The lock keeps two threads from getting the same serial. The post-increment hands out the old
// counter value, and callers mask it with CON_SERIAL_MASK.
uint64_t take_serial() {
  ZrnLock lock(ZRN_MUTEX_CON_SERIAL);
  return zrn_py_env.next_con_serial++;
}

// Erases the side-map entries the word flags (releasing a stored name) and
// clears the flags and codes: the bounds read as free afterwards.
void release_entries(constraint_s *c) {
  // The flags are copied into w before the word is reduced to the bare serial, because the erase
  // tests below need them.
  const uint64_t serial = constraint_serial(c);
  const uint64_t w = c->word;
  c->word = serial;
  // An entry is erased only when its flag is set and the environment's map exists.
  if ((w & bit(CON_LBMAP_BIT)) && zrn_py_env.con_lb) boundmap_del(zrn_py_env.con_lb, serial);
  if ((w & bit(CON_UBMAP_BIT)) && zrn_py_env.con_ub) boundmap_del(zrn_py_env.con_ub, serial);
  if ((w & bit(CON_NAMEMAP_BIT)) && zrn_py_env.con_names) namemap_del(zrn_py_env.con_names, serial);
}

// The body of a constructor call: a NumPy array stands for its first
// element; anything else must be a modelling object or a constant.  NEW
// reference, or null with ModelError set.
PyObject *constructor_body(PyObject *body) {
  // item holds the array element, so the body pointer stays valid until it is returned.
  PyRef item;
  if (zrn_is_ndarray(body)) {
    // item(0) takes the first element in flat order; for an empty array NumPy's own error is
    // returned.
    item.reset(PyObject_CallMethod(body, "item", "i", 0));
    if (!item) return nullptr;
    body = item.get();
  }
  // getExprType may leave its own error set; it is cleared so that only the ModelError remains.
  if (getExprType(body) == EXPR_INVALID) {
    PyErr_Clear();
    PyErr_SetString(zpy_model_exc, "Invalid expression passed as body of constraint");
    return nullptr;
  }
  if (zrn_check_operand(body) != 0) return nullptr;
  // The reference returned is the element's own, or a new one to the body passed in.
  return item ? item.release() : Py_NewRef(body);
}

// The right-hand side of a sense: it is the upper bound of <=, the lower
// bound of >=, both of =; other senses leave the constraint free.
int check_rhs(long sense, double rhs) {
  // For sense 1 only the upper check runs, for 2 only the lower, and for 3 both. Any other sense
  // only has NaN refused.
  const char *what = "constraint right-hand side";
  if (std::isnan(rhs)) return zrn_check_upper_bound(rhs, what);  // refused for every sense
  if ((sense == SENSE_LEQ || sense == SENSE_EQ) && zrn_check_upper_bound(rhs, what) != 0) return -1;
  if ((sense == SENSE_GEQ || sense == SENSE_EQ) && zrn_check_lower_bound(rhs, what) != 0) return -1;
  return 0;
}

// ---------------------------------------------------------------------------
// Type slots.

int init_fields(PyObject *self, PyObject *args, PyObject *kwargs) {
  // The keywords follow the format "|OOddldO" in order: constraint and body are objects, lb and ub
  // doubles, sense a long, rhs a double, name an object.
  static const char *kwlist[] = {"constraint", "body", "lb", "ub", "sense", "rhs", "name", nullptr};
  constraint_s *c = reinterpret_cast<constraint_s *>(self);

  // A second initialisation starts over with a new serial; the entries of
  // the old one must not stay in the maps.
  if (c->word != 0) release_entries(c);
  // The old body is dropped before parsing, so a failing second initialisation leaves no body.
  Py_CLEAR(c->body);
  // The fresh word has no flags and all bound codes 0, so the bounds read -inf and +inf until set
  // below.
  c->word = take_serial() & CON_SERIAL_MASK;

  PyObject *other = nullptr, *body = nullptr, *name = nullptr;
  double lb = LB_ABSENT, ub = UB_ABSENT, rhs = RHS_ABSENT;
  long sense = SENSE_ABSENT;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OOddldO", const_cast<char **>(kwlist), &other, &body, &lb, &ub,
                                   &sense, &rhs, &name))
    return -1;
  // None is each keyword's documented default: not given.
  if (other == Py_None) other = nullptr;
  if (body == Py_None) body = nullptr;
  // The name is stored before any bound is checked, so it stays in the name map even when a later
  // check fails, until the next initialisation or deallocation.
  if (name != nullptr && name != Py_None && constraint_setname(c, name) != 0) return -1;

  const bool has_lb = lb != LB_ABSENT, has_ub = ub != UB_ABSENT, has_rhs = rhs != RHS_ABSENT;
  if (has_lb && zrn_check_lower_bound(lb, "constraint lower bound") != 0) return -1;
  if (has_ub && zrn_check_upper_bound(ub, "constraint upper bound") != 0) return -1;
  if (has_rhs && check_rhs(sense, rhs) != 0) return -1;
  // The tolerance lets near-equal bounds through. lb=5 with ub=4.9999995 passes, while ub=4 fails.
  if (ub + 1e-6 < lb) {
    PyErr_SetString(zpy_model_exc, "Constraint defined infeasible: lower bound > upper bound");
    return -1;
  }
  // The given bounds are stored before the body is checked and before the argument combinations
  // are validated.
  if (has_lb && constraint_setlb(c, lb) != 0) return -1;
  if (has_ub && constraint_setub(c, ub) != 0) return -1;

  PyRef newbody;
  if (body != nullptr) {
    newbody.reset(constructor_body(body));
    if (!newbody) return -1;
  }

  // Copying from a constraint ignores body, sense and rhs, and the source's bounds replace any lb
  // or ub given here. The source's name is not copied, so zarnex.constraint(x + y <= 4,
  // name='cap') gets bounds -inf and 4 and the name 'cap'.
  if (other != nullptr) {
    if (!Py_IS_TYPE(other, &constraint_type)) {
      PyErr_SetString(zpy_model_exc,
                      "Attempt to generate an empty constraint failed. Consider using "
                      "zarnex.constraint(body=..., sense=..., rhs=...) instead.");
      return -1;
    }
    constraint_s *src = reinterpret_cast<constraint_s *>(other);
    // Read before storing: src may be this very object.
    const double srclb = constraint_getlb(src), srcub = constraint_getub(src);
    // A new reference is taken before Py_XSETREF, so that when src is this object the old body is
    // released only after its replacement is held.
    PyObject *srcbody = Py_XNewRef(src->body);
    if (constraint_setlb(c, srclb) != 0 || constraint_setub(c, srcub) != 0) {
      Py_XDECREF(srcbody);
      return -1;
    }
    Py_XSETREF(c->body, srcbody);
    return 0;
  }

  if (!newbody) {
    PyErr_SetString(zpy_model_exc, ARGS_REQUIRED_MSG);
    return -1;
  }

  // body with lb=1, ub=5 and no sense keeps those bounds. body with sense=leq but no rhs and no
  // bounds passes as well and stays free.
  if (sense == SENSE_ABSENT || !has_rhs) {
    if (sense == SENSE_ABSENT) {
      if (has_rhs) {
        PyErr_SetString(zpy_model_exc, RHS_AND_BOUNDS_MSG);
        return -1;
      }
      if (!has_lb && !has_ub) {
        PyErr_SetString(zpy_model_exc, ARGS_REQUIRED_MSG);
        return -1;
      }
    }
    // A sense without an rhs is ignored: the bounds are those given.
    Py_XSETREF(c->body, newbody.release());
    return 0;
  }

  if (has_lb || has_ub) {
    PyErr_SetString(zpy_model_exc, RHS_AND_BOUNDS_MSG);
    return -1;
  }
  Py_XSETREF(c->body, newbody.release());
  // Other senses (the range sense among them) leave the constraint free.
  if ((sense == SENSE_LEQ || sense == SENSE_EQ) && constraint_setub(c, rhs) != 0) return -1;
  if ((sense == SENSE_GEQ || sense == SENSE_EQ) && constraint_setlb(c, rhs) != 0) return -1;
  return 0;
}

int constraint_init(PyObject *self, PyObject *args, PyObject *kwargs) {
  // The collector tracking is settled even after a failure, so it matches whatever body
  // init_fields left.
  int rc = init_fields(self, args, kwargs);
  constraint_settle_gc(reinterpret_cast<constraint_s *>(self));
  return rc;
}

// Only the body is visited; the name and bounds live in maps keyed by serial, not in object
// references.
int constraint_traverse(PyObject *self, visitproc visit, void *arg) {
  Py_VISIT(reinterpret_cast<constraint_s *>(self)->body);
  return 0;
}

int constraint_clear(PyObject *self) {
  Py_CLEAR(reinterpret_cast<constraint_s *>(self)->body);
  return 0;
}

void constraint_dealloc(PyObject *self) {
  // Untracking comes first so the collector never visits the object while it is being torn down.
  // release_entries then removes its side-map entries, so no map entry outlives its constraint.
  PyObject_GC_UnTrack(self);
  constraint_s *c = reinterpret_cast<constraint_s *>(self);
  release_entries(c);
  Py_CLEAR(c->body);
  Py_TYPE(self)->tp_free(self);
}

bool name_is(const char *name, const char *what) { return std::strcmp(name, what) == 0; }

// lb, ub and name are no members: they are built from the descriptor word and side maps on each
// read.
PyObject *constraint_getattro(PyObject *self, PyObject *attr) {
  constraint_s *c = reinterpret_cast<constraint_s *>(self);
  const char *name = PyUnicode_Check(attr) ? PyUnicode_AsUTF8(attr) : nullptr;
  if (name == nullptr) {
    PyErr_Clear();
    return PyObject_GenericGetAttr(self, attr);
  }
  if (name_is(name, "lb")) return PyFloat_FromDouble(constraint_getlb(c));
  if (name_is(name, "ub")) return PyFloat_FromDouble(constraint_getub(c));
  if (name_is(name, "name")) return constraint_getname(c);
  // The dictionary lists the attribute names for introspection; its values are all None, not the
  // attributes' values.
  if (name_is(name, "__dict__")) {
    PyRef d(PyDict_New());
    if (!d) return nullptr;
    for (const char *key : {"lb", "ub", "name", "body", "copy"})
      if (PyDict_SetItemString(d.get(), key, Py_None) != 0) return nullptr;
    return d.release();
  }
  return PyObject_GenericGetAttr(self, attr);
}

int constraint_setattro(PyObject *self, PyObject *attr, PyObject *value) {
  constraint_s *c = reinterpret_cast<constraint_s *>(self);
  const char *name = PyUnicode_Check(attr) ? PyUnicode_AsUTF8(attr) : nullptr;
  if (name == nullptr) {
    PyErr_Clear();
    return PyObject_GenericSetAttr(self, attr, value);
  }
  const bool lower = name_is(name, "lb");
  if (lower || name_is(name, "ub")) {
    if (value == nullptr) {
      PyErr_Format(zpy_interf_exc, "Cannot delete attribute %s of type zarnex.constraint", name);
      return -1;
    }
    // PyFloat_AsDouble accepts ints and any object with __float__. Unlike construction, a single
    // bound set here is not checked against the other one.
    const double b = PyFloat_AsDouble(value);
    if (b == -1.0 && PyErr_Occurred()) return -1;
    if (lower) return zrn_check_lower_bound(b, "constraint lower bound") != 0 ? -1 : constraint_setlb(c, b);
    return zrn_check_upper_bound(b, "constraint upper bound") != 0 ? -1 : constraint_setub(c, b);
  }
  if (name_is(name, "name")) {
    if (value != nullptr) return constraint_setname(c, value);
    // Deleting the name brings back the default one.
    if ((c->word & bit(CON_NAMEMAP_BIT)) && zrn_py_env.con_names) {
      c->word &= ~bit(CON_NAMEMAP_BIT);
      namemap_del(zrn_py_env.con_names, constraint_serial(c));
    }
    return 0;
  }
  // The writable body member is reached this way, so collector tracking is settled again
  // afterwards.
  int rc = PyObject_GenericSetAttr(self, attr, value);
  constraint_settle_gc(c);  // the body may have changed
  return rc;
}

PyObject *constraint_copy(PyObject *self, PyObject *) {
  constraint_s *src = reinterpret_cast<constraint_s *>(self);
  PyRef srcname(constraint_getname(src));
  if (!srcname) return nullptr;
  // A constraint with serial 7 named 'cap' gives the name "R7_copy_cap", and an unnamed one gives
  // "R7_copy_R7".
  PyRef name(PyUnicode_FromFormat("R%llu_copy_%S", static_cast<unsigned long long>(constraint_serial(src)),
                                  srcname.get()));
  if (!name) return nullptr;
  PyRef body;
  if (src->body != nullptr) {
    body.reset(general_copy(src->body, 1.0));
    if (!body) return nullptr;
  }
  // The copy takes a new serial from constraint_create. If a setter fails, the PyRef drops the
  // copy, and deallocation erases any entries already stored.
  PyRef copy(reinterpret_cast<PyObject *>(constraint_create()));
  if (!copy) return nullptr;
  constraint_s *c = reinterpret_cast<constraint_s *>(copy.get());
  if (constraint_setlb(c, constraint_getlb(src)) != 0 || constraint_setub(c, constraint_getub(src)) != 0 ||
      constraint_setname(c, name.get()) != 0)
    return nullptr;
  c->body = body.release();
  return copy.release();
}

// A constraint is not a truth value.  Python's chained comparison
// lb <= body <= ub asks for the truth of its first comparison and keeps only
// the second one, and `if x == y:` would always be taken: both would give a
// wrong model without a word, so the question itself is refused.
int constraint_bool(PyObject *) {
  PyErr_SetString(PyExc_TypeError,
                  "A constraint has no truth value: chained comparisons such as lb <= body <= ub are not "
                  "supported; write a ranged constraint as zarnex.constraint(body=..., lb=..., ub=...)");
  return -1;
}

PyNumberMethods constraint_number_methods = {
    .nb_bool = constraint_bool,
};

PyMethodDef constraint_methods[] = {
    {"copy", constraint_copy, METH_NOARGS,
     "copy($self, /)\n--\n\nA copy of the constraint as a new object (same body, bounds and name).\n\n"
     "Example:\n    c2 = c.copy()"},
    {nullptr, nullptr, 0, nullptr}};

// Flag 0 makes body writable and deletable through the generic attribute path of
// constraint_setattro.
PyMemberDef constraint_members[] = {
    {"body", T_OBJECT, offsetof(constraint_s, body), 0, "Constraint body"},
    {nullptr, 0, 0, 0, nullptr}};

}  // namespace

PyTypeObject constraint_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.constraint",
    .tp_basicsize = sizeof(constraint_s),
    .tp_itemsize = 0,
    .tp_dealloc = constraint_dealloc,
    .tp_repr = constraint_str,
    .tp_as_number = &constraint_number_methods,
    .tp_str = constraint_str,
    .tp_getattro = constraint_getattro,
    .tp_setattro = constraint_setattro,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "constraint(constraint=None, body=None, lb=-1e+20, ub=1e+20, sense=None, rhs=None, name=None)\n--\n\n"
              "A constraint lb <= body <= ub.  Made by <=, == and >= on variables and expressions, or from\n"
              "constraint (an existing one, e.g. to name it), from body with lb and ub (a ranged row), or\n"
              "from body with sense (zarnex.leq, geq, eq) and rhs.  The attributes lb, ub, name and body\n"
              "can be read; lb, ub and name set.  A constraint has no truth value.\n\n"
              "Example:\n    c = zarnex.constraint(x + y <= 4, name='cap')\n"
              "    r = zarnex.constraint(body=x + y, lb=1, ub=5)",
    .tp_traverse = constraint_traverse,
    .tp_clear = constraint_clear,
    .tp_methods = constraint_methods,
    .tp_members = constraint_members,
    .tp_init = constraint_init,
};

// ---------------------------------------------------------------------------
// Descriptor-word accessors.

void constraint_settle_gc(constraint_s *c) {
  PyObject *self = reinterpret_cast<PyObject *>(c);
  // Tracking is needed only when the body is itself a collector object that could close a cycle
  // back to the constraint. A constant body such as a float leaves the constraint untracked.
  bool needed = c->body != nullptr && PyObject_IS_GC(c->body);
  if (needed && !PyObject_GC_IsTracked(self))
    PyObject_GC_Track(self);
  else if (!needed && PyObject_GC_IsTracked(self))
    PyObject_GC_UnTrack(self);
}

// The new constraint has free bounds, the default name and no body; callers set the body
// afterwards.
constraint_s *constraint_create() {
  PyObject *obj = constraint_type.tp_alloc(&constraint_type, 0);
  if (obj == nullptr) return nullptr;
  constraint_s *c = reinterpret_cast<constraint_s *>(obj);
  c->word = take_serial() & CON_SERIAL_MASK;
  c->body = nullptr;
  return c;
}

double constraint_getlb(const constraint_s *c) {
  // Codes 0 to 2 read from LB_COMMON; MAP_CODE reads the value stored in con_lb under the serial.
  return zrn_word::get_bound(c->word, CON_LBCODE_SHIFT, LB_COMMON, zrn_py_env.con_lb, constraint_serial(c));
}

double constraint_getub(const constraint_s *c) {
  return zrn_word::get_bound(c->word, CON_UBCODE_SHIFT, UB_COMMON, zrn_py_env.con_ub, constraint_serial(c));
}

int constraint_setlb(constraint_s *c, double lb) {
  // Every lb at or below -ZRN_INFINITY gets code 0 and reads back as exactly -ZRN_INFINITY. -0.0
  // compares equal to 0.0 and reads back as 0.0. For example, 2.5 gets MAP_CODE and its value goes
  // to con_lb.
  uint64_t code = lb <= -ZRN_INFINITY ? 0 : lb == 0.0 ? 1 : lb == 1.0 ? 2 : zrn_word::MAP_CODE;
  return zrn_word::set_bound(c->word, CON_LBCODE_SHIFT, CON_LBMAP_BIT, code, zrn_py_env.con_lb, constraint_serial(c), lb);
}

int constraint_setub(constraint_s *c, double ub) {
  uint64_t code = ub >= ZRN_INFINITY ? 0 : ub == 0.0 ? 1 : ub == 1.0 ? 2 : zrn_word::MAP_CODE;
  return zrn_word::set_bound(c->word, CON_UBCODE_SHIFT, CON_UBMAP_BIT, code, zrn_py_env.con_ub, constraint_serial(c), ub);
}

PyObject *constraint_storedname(constraint_s *c) {
  // The name map's result is used as a borrowed reference, and constraint_getname takes its own.
  // The result is null when no name flag is set.
  return (c->word & bit(CON_NAMEMAP_BIT)) ? namemap_get(zrn_py_env.con_names, constraint_serial(c)) : nullptr;
}

PyObject *constraint_getname(constraint_s *c) {
  if (PyObject *name = constraint_storedname(c)) return Py_NewRef(name);
  // The default name is R followed by the serial, for example "R12".
  return PyUnicode_FromFormat("R%llu", static_cast<unsigned long long>(constraint_serial(c)));
}

int constraint_setname(constraint_s *c, PyObject *name) {
  // zrn_word::set_name stores the name under the serial and keeps CON_NAMEMAP_BIT in the word up
  // to date.
  return zrn_word::set_name(c->word, CON_NAMEMAP_BIT, zrn_py_env.con_names, constraint_serial(c), name);
}
