// zarnex.var: construction, the descriptor-word accessors, attributes,
// hashing and the small methods of a decision variable.
#include "model/var.h"

#include <cmath>
#include <cstring>

#include "model/descriptor.h"
#include "model/expr.h"
#include "model/numbers.h"
#include "model/sidemaps.h"
#include "module/env.h"
#include "module/errors.h"
#include "module/pyref.h"

namespace {

using zrn_word::bit;
using zrn_word::map_failure;

// The common values of the bound codes 0 to 2.
constexpr double LB_COMMON[3] = {0.0, -ZRN_INFINITY, 1.0};
// Indexed by the upper bound code that var_setub picks: 0 is +infinity, 1 is 0.0 and 2 is 1.0, so
// a word of all zeros means no upper bound.
constexpr double UB_COMMON[3] = {ZRN_INFINITY, 0.0, 1.0};
// Three bits starting at bit 60, enough for the six types 0 to 5.
constexpr uint64_t TYPE_MASK = uint64_t{7} << VAR_TYPE_SHIFT;

// Shared by assign_type and var_checkbounds so that both raise the same text for a type outside 0
// to 5.
const char *const BAD_TYPE_MSG = "Invalid variable type: should be one of zarnex.binary, zarnex.continuous, etc.";


// Shares its lock and counter with var_reserve_serials, so single serials and reserved blocks come
// from one sequence without overlapping.
uint64_t take_serial() {
  ZrnLock lock(ZRN_MUTEX_VAR_SERIAL);
  return zrn_py_env.next_var_serial++;
}

// Erases every side-map entry the word flags, releasing a stored name, and
// clears the flags.  Maps that are gone (module shutdown) are skipped.
void release_entries(var_s *v) {
  const uint64_t serial = var_serial(v);
  // The old flags are kept in w so that the deletions below still know which maps hold entries
  // after the word is cleared.
  const uint64_t w = v->word;
  // The flags are cleared before any map is touched, so code run while the name is released sees a
  // word that flags no entry.
  v->word &= ~(bit(VAR_LBMAP_BIT) | bit(VAR_UBMAP_BIT) | bit(VAR_THRESHMAP_BIT) | bit(VAR_NAMEMAP_BIT));
  if ((w & bit(VAR_LBMAP_BIT)) && zrn_py_env.var_lb) boundmap_del(zrn_py_env.var_lb, serial);
  if ((w & bit(VAR_UBMAP_BIT)) && zrn_py_env.var_ub) boundmap_del(zrn_py_env.var_ub, serial);
  if ((w & bit(VAR_THRESHMAP_BIT)) && zrn_py_env.var_threshold) boundmap_del(zrn_py_env.var_threshold, serial);
  // Last, because releasing the name may run arbitrary code.
  if ((w & bit(VAR_NAMEMAP_BIT)) && zrn_py_env.var_names) namemap_del(zrn_py_env.var_names, serial);
}

// Sets the attributes that differ from the defaults of a fresh word.
int set_nondefaults(var_s *v, double lb, double ub, double threshold, int vartype) {
  // Each test skips the value of a fresh word (lb 0, ub +infinity, no threshold, continuous), so a
  // default variable touches no map. For example, lb 0 and ub 10 reach only var_setub, which
  // stores 10 in the upper bound map.
  if (lb != 0.0 && var_setlb(v, lb) != 0) return -1;
  if (ub != ZRN_INFINITY && var_setub(v, ub) != 0) return -1;
  if (threshold != -ZRN_INFINITY && var_setthreshold(v, threshold) != 0) return -1;
  // Setting the type only changes bits of the word and cannot fail.
  if (vartype != ZRN_CONTINUOUS) var_settype(v, vartype);
  return 0;
}

// The bounds of a new variable.  The threshold of a semi-continuous variable
// is a lower bound of its nonzero values.
int check_bounds(double lb, double ub, double threshold) {
  // Checked in the order lb, ub, threshold; the first failure leaves its exception set and stops
  // the rest.
  if (zrn_check_lower_bound(lb, "variable lower bound") != 0) return -1;
  if (zrn_check_upper_bound(ub, "variable upper bound") != 0) return -1;
  return zrn_check_lower_bound(threshold, "variable threshold");
}

// ---------------------------------------------------------------------------
// Type slots.

PyObject *var_new(PyTypeObject *type, PyObject *, PyObject *) {
  // A zero word means serial 0, which var_setattro refuses and var_init reads as never
  // initialised.
  PyObject *self = type->tp_alloc(type, 0);
  if (self != nullptr) reinterpret_cast<var_s *>(self)->word = 0;
  return self;
}

int var_init(PyObject *self, PyObject *args, PyObject *kwargs) {
  // The order matches the format "|Odddl": name is any object, then three doubles and a long, all
  // optional.
  static const char *kwlist[] = {"name", "lb", "ub", "threshold", "vartype", nullptr};
  var_s *v = reinterpret_cast<var_s *>(self);
  PyObject *name = nullptr;
  // These defaults are exactly the values set_nondefaults skips.
  double lb = 0.0, ub = ZRN_INFINITY, threshold = -ZRN_INFINITY;
  long vartype = ZRN_CONTINUOUS;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Odddl", const_cast<char **>(kwlist), &name, &lb, &ub,
                                   &threshold, &vartype))
    return -1;
  if (check_bounds(lb, ub, threshold) != 0) return -1;
  // A binary variable whose ub is left out gets ub 1.0; only the default value 1e20 triggers this,
  // and lb stays as given.
  if (vartype == ZRN_BINARY && ub == ZRN_INFINITY) ub = 1.0;
  // Rejects types outside 0 to 5 and rounds integral bounds inward: an integer with lb 0.3 and ub
  // 4.7 gets lb 1 and ub 4.
  if (var_checkbounds(vartype, &lb, &ub) != 0) return -1;
  // A second initialisation starts over: the entries of the old serial would
  // otherwise stay in the maps for ever.
  if (v->word != 0) {
    // Runs while the word still holds the old serial, so the entries of that serial are the ones
    // erased.
    release_entries(v);
    v->word = 0;
  }
  // The mask keeps the serial in its 52 bits, so it cannot spill into the bound codes.
  v->word = take_serial() & VAR_SERIAL_MASK;
  if (set_nondefaults(v, lb, ub, threshold, static_cast<int>(vartype)) != 0) return -1;
  // None is the documented default and means no name.
  if (name == nullptr || name == Py_None) return 0;
  // Only str or bytes is accepted here; an attribute assignment passes its value to var_setname
  // without this check, which is why var_str handles other objects.
  if (!PyUnicode_Check(name) && !PyBytes_Check(name)) {
    PyErr_SetString(zpy_model_exc, "Invalid variable name (must be a string)");
    return -1;
  }
  return var_setname(v, name);
}

void var_dealloc(PyObject *self) {
  // Erases the entries keyed by this serial before the memory goes; a variable never initialised
  // has a zero word, flags nothing and erases nothing.
  release_entries(reinterpret_cast<var_s *>(self));
  Py_TYPE(self)->tp_free(self);
}

// str and repr: the name; a name stored as bytes or another object is shown
// through its own text so that the result is always a str.
PyObject *var_str(PyObject *self) {
  // var_getname gives a new reference, or null with an exception already set.
  PyRef name(var_getname(reinterpret_cast<var_s *>(self)));
  if (!name) return nullptr;
  if (PyUnicode_CheckExact(name.get())) return name.release();
  if (PyBytes_Check(name.get()))
    return PyUnicode_DecodeUTF8(PyBytes_AS_STRING(name.get()), PyBytes_GET_SIZE(name.get()), "replace");
  return PyObject_Str(name.get());
}

// The serial is at most 2^52 - 1 and never negative, so the hash is never -1, the value Python
// reserves for errors; variables with the same serial hash alike.
Py_hash_t var_hash(PyObject *self) { return static_cast<Py_hash_t>(var_serial(self)); }

bool name_is(const char *name, const char *what) { return std::strcmp(name, what) == 0; }

// The attributes are read through descriptors, so that the type keeps the
// generic attribute lookup: NumPy probes every object it puts into an array
// for its array attributes, and the generic lookup answers "absent" without
// making an exception each time.  They are set through var_setattro.
var_s *as_var(PyObject *self) { return reinterpret_cast<var_s *>(self); }
PyObject *get_lb(PyObject *self, void *) { return PyFloat_FromDouble(var_getlb(as_var(self))); }
PyObject *get_ub(PyObject *self, void *) { return PyFloat_FromDouble(var_getub(as_var(self))); }
PyObject *get_threshold(PyObject *self, void *) { return PyFloat_FromDouble(var_getthreshold(as_var(self))); }
PyObject *get_vartype(PyObject *self, void *) { return PyLong_FromLong(var_gettype(as_var(self))); }
PyObject *get_name(PyObject *self, void *) { return var_getname(as_var(self)); }
// Builds a new dict on each call that maps the five attribute names to None; it lists names and
// holds none of the values.
PyObject *get_dict(PyObject *, void *) {
  PyRef d(PyDict_New());
  if (!d) return nullptr;
  // On failure PyRef drops the half-filled dict.
  for (const char *key : {"lb", "ub", "threshold", "vartype", "name"})
    if (PyDict_SetItemString(d.get(), key, Py_None) != 0) return nullptr;
  return d.release();
}

// No descriptor has a setter: every write goes through var_setattro, which handles these names
// itself.
PyGetSetDef var_getset[] = {
    {"lb", get_lb, nullptr, "Lower bound", nullptr},
    {"ub", get_ub, nullptr, "Upper bound", nullptr},
    {"threshold", get_threshold, nullptr, "Threshold of a semi-continuous, semi-integer or partially integer variable",
     nullptr},
    {"vartype", get_vartype, nullptr, "Variable type", nullptr},
    {"name", get_name, nullptr, "Name", nullptr},
    {"__dict__", get_dict, nullptr, "The attribute names", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Lower or upper bound assigned from Python, with the rounding and type
// rules of binary and integer variables.
int assign_bound(var_s *v, PyObject *value, bool lower) {
  // PyFloat_AsDouble also converts objects with __float__ or __index__; a result of -1.0 with an
  // error set is how failure is told apart from a real -1.0.
  double b = PyFloat_AsDouble(value);
  if (b == -1.0 && PyErr_Occurred()) return -1;
  if (lower ? zrn_check_lower_bound(b, "variable lower bound") : zrn_check_upper_bound(b, "variable upper bound"))
    return -1;
  // Worked case: on a binary variable, ub = 3.5 turns it into an integer variable and stores
  // floor(3.5) = 3; on an integer variable, lb = 0.2 stores ceil(0.2) = 1.
  const int t = var_gettype(v);
  if (t == ZRN_BINARY || t == ZRN_INTEGER) {
    // A binary variable whose bound leaves [0, 1] becomes a general integer.
    if (t == ZRN_BINARY && (b < 0.0 || b > 1.0)) var_settype(v, ZRN_INTEGER);
    // Rounding lower bounds up and upper bounds down keeps only integer values inside the range.
    b = lower ? std::ceil(b) : std::floor(b);
  }
  return lower ? var_setlb(v, b) : var_setub(v, b);
}

int assign_type(var_s *v, PyObject *value) {
  long t = PyLong_AsLong(value);
  if (t == -1 && PyErr_Occurred()) return -1;
  // Only the type codes 0 to 5 are accepted; any other value raises ModelError.
  if (t < 0 || t > ZRN_PARTIALLYINTEGER) {
    PyErr_SetString(zpy_model_exc, BAD_TYPE_MSG);
    return -1;
  }
  // Assigning the current type changes nothing, so existing bounds are not rounded again.
  if (t == var_gettype(v)) return 0;
  if (t == ZRN_BINARY) {
    // Binary replaces whatever bounds the variable had with [0, 1].
    if (var_setlb(v, 0.0) != 0 || var_setub(v, 1.0) != 0) return -1;
  } else if (t == ZRN_INTEGER) {
    // Integer rounds the current bounds inward, so [0.5, 2.5] becomes [1, 2]; 1e20 and -1e20 are
    // already whole and stay.
    if (var_setlb(v, std::ceil(var_getlb(v))) != 0 || var_setub(v, std::floor(var_getub(v))) != 0) return -1;
  }
  // The type is stored only after the bound setters succeed, so a failed bound leaves the old
  // type.
  var_settype(v, static_cast<int>(t));
  return 0;
}

int var_setattro(PyObject *self, PyObject *attr, PyObject *value) {
  var_s *v = reinterpret_cast<var_s *>(self);
  // Fails with an exception set when attr is not a str.
  const char *name = PyUnicode_AsUTF8(attr);
  if (name == nullptr) return -1;
  enum { LB, UB, THRESHOLD, VARTYPE, NAME, OTHER } which = OTHER;
  if (name_is(name, "lb")) which = LB;
  else if (name_is(name, "ub")) which = UB;
  else if (name_is(name, "threshold")) which = THRESHOLD;
  else if (name_is(name, "vartype")) which = VARTYPE;
  else if (name_is(name, "name")) which = NAME;
  // Any other name raises, so no attribute besides these five can be set on a var.
  if (which == OTHER) {
    PyErr_SetString(zpy_interf_exc, "Incorrect member name of type zarnex.var");
    return -1;
  }
  // Without a serial the side-map entries would be shared by every
  // uninitialised variable.
  if (var_serial(v) == 0) {
    PyErr_SetString(zpy_model_exc, "Variable is not initialized");
    return -1;
  }
  // A null value means the attribute is being deleted; only name can be deleted.
  if (value == nullptr) {
    if (which == NAME) {  // back to the default name
      // Skipped when the name map is gone at shutdown; the flag is cleared before the entry is
      // erased, in the same order as release_entries.
      if ((v->word & bit(VAR_NAMEMAP_BIT)) && zrn_py_env.var_names) {
        v->word &= ~bit(VAR_NAMEMAP_BIT);
        namemap_del(zrn_py_env.var_names, var_serial(v));
      }
      return 0;
    }
    PyErr_Format(zpy_interf_exc, "Cannot delete attribute %s of type zarnex.var", name);
    return -1;
  }
  // default covers NAME only, since OTHER has already returned; here the name is stored without
  // the str or bytes check of var_init.
  switch (which) {
    case LB:
      return assign_bound(v, value, true);
    case UB:
      return assign_bound(v, value, false);
    case THRESHOLD: {
      // The threshold gets no rounding and no type rule; assigning -1e20 exactly stores nothing,
      // since var_setthreshold ignores it.
      const double t = PyFloat_AsDouble(value);
      if (t == -1.0 && PyErr_Occurred()) return -1;
      if (zrn_check_lower_bound(t, "variable threshold") != 0) return -1;
      return var_setthreshold(v, t);
    }
    case VARTYPE:
      return assign_type(v, value);
    default:
      return var_setname(v, value);
  }
}

PyObject *var_extractLinear(PyObject *self, PyObject *) {
  // Both one-item lists are owned by PyRef and dropped on every failure path.
  PyRef vars(PyList_New(1)), coefs(PyList_New(1));
  if (!vars || !coefs) return nullptr;
  // PyList_SET_ITEM steals a reference, so Py_NewRef gives the list its own reference to the
  // variable.
  PyList_SET_ITEM(vars.get(), 0, Py_NewRef(self));
  PyObject *one = PyFloat_FromDouble(1.0);
  if (one == nullptr) return nullptr;
  PyList_SET_ITEM(coefs.get(), 0, one);
  // PyTuple_Pack takes its own references to the lists, and PyRef drops the local ones on return.
  return PyTuple_Pack(2, vars.get(), coefs.get());
}

// "([][][])" builds a tuple of three new empty lists: a lone variable has no quadratic part.
PyObject *var_extractQuadratic(PyObject *, PyObject *) { return Py_BuildValue("([][][])"); }

PyMethodDef var_methods[] = {
    {"extractLinear", var_extractLinear, METH_NOARGS,
     "extractLinear($self, /)\n--\n\nThe linear part as a tuple of new lists (variables, coefficients): "
     "([x], [1.0]).\n\nExample:\n    vs, cs = x.extractLinear()"},
    ZRN_ARRAY_UFUNC_METHOD,
    {"extractQuadratic", var_extractQuadratic, METH_NOARGS,
     "extractQuadratic($self, /)\n--\n\nThe quadratic part as a tuple of new lists (first variables, second "
     "variables, coefficients): ([], [], []) for a variable.\n\nExample:\n    x.extractQuadratic()"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

// Py_TPFLAGS_BASETYPE lets Python classes derive from var, which is why var_Check also accepts
// heap subtypes; repr and str share var_str, tp_new zeroes the word and tp_init gives the serial.
PyTypeObject var_type = {
    .ob_base = PyVarObject_HEAD_INIT(nullptr, 0)
    .tp_name = "zarnex.var",
    .tp_basicsize = sizeof(var_s),
    .tp_itemsize = 0,
    .tp_dealloc = var_dealloc,
    .tp_repr = var_str,
    .tp_as_number = &var_number_methods,
    .tp_hash = var_hash,
    .tp_str = var_str,
    .tp_setattro = var_setattro,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    .tp_doc = "var(name=None, lb=0.0, ub=1e+20, threshold=-1e+20, vartype=0)\n--\n\n"
              "A decision variable.  lb and ub are its bounds (zarnex.infinity: none); vartype is\n"
              "zarnex.continuous, binary, integer, semicontinuous, semiinteger or partiallyinteger, and\n"
              "threshold the limit of the last three.  The attributes lb, ub, threshold, vartype and name\n"
              "can be read and set; a problem reads them when the variable is added.  Variables combine\n"
              "with numbers and each other by + - * / ** into expressions, and by <= == >= into\n"
              "constraints.\n\n"
              "Example:\n    x = zarnex.var(name='x', ub=10, vartype=zarnex.integer)\n    c = 2 * x + 1 <= 7",
    .tp_richcompare = zrn_richcompare,
    .tp_methods = var_methods,
    .tp_getset = var_getset,
    .tp_init = var_init,
    .tp_new = var_new,
};

// ---------------------------------------------------------------------------
// Descriptor-word accessors.

double var_getlb(const var_s *v) {
  // Codes 0 to 2 read LB_COMMON; code 3 reads the var_lb map under the serial.
  return zrn_word::get_bound(v->word, VAR_LBCODE_SHIFT, LB_COMMON, zrn_py_env.var_lb, var_serial(v));
}

double var_getub(const var_s *v) {
  return zrn_word::get_bound(v->word, VAR_UBCODE_SHIFT, UB_COMMON, zrn_py_env.var_ub, var_serial(v));
}

double var_getthreshold(const var_s *v) {
  // A threshold has no code: the flag alone says whether the map holds one, otherwise it reads as
  // -1e20.
  return (v->word & bit(VAR_THRESHMAP_BIT)) ? boundmap_get(zrn_py_env.var_threshold, var_serial(v))
                                            : -ZRN_INFINITY;
}

int var_gettype(const var_s *v) { return static_cast<int>((v->word & TYPE_MASK) >> VAR_TYPE_SHIFT); }

int var_setlb(var_s *v, double lb) {
  // Worked cases: -5e20 gets code 1 and reads back -1e20, 1.0 gets code 2, and 3.5 goes to the
  // map. Since -0.0 == 0.0, -0.0 gets code 0 and reads back as 0.0.
  uint64_t code = lb == 0.0 ? 0 : lb <= -ZRN_INFINITY ? 1 : lb == 1.0 ? 2 : zrn_word::MAP_CODE;
  return zrn_word::set_bound(v->word, VAR_LBCODE_SHIFT, VAR_LBMAP_BIT, code, zrn_py_env.var_lb, var_serial(v), lb);
}

int var_setub(var_s *v, double ub) {
  // Worked cases: 2e20 gets code 0 and reads back +1e20, 0.0 gets code 1, and 7.5 goes to the map.
  uint64_t code = ub >= ZRN_INFINITY ? 0 : ub == 0.0 ? 1 : ub == 1.0 ? 2 : zrn_word::MAP_CODE;
  return zrn_word::set_bound(v->word, VAR_UBCODE_SHIFT, VAR_UBMAP_BIT, code, zrn_py_env.var_ub, var_serial(v), ub);
}

int var_setthreshold(var_s *v, double threshold) {
  if (threshold == -ZRN_INFINITY) return 0;
  // When the map fails, the flag is not set, so the word is unchanged.
  if (boundmap_set(zrn_py_env.var_threshold, var_serial(v), threshold) != 0)
    return map_failure(zrn_py_env.var_threshold);
  v->word |= bit(VAR_THRESHMAP_BIT);
  return 0;
}

void var_settype(var_s *v, int t) {
  // The & 7 keeps t within the three type bits so the other fields of the word stay as they are.
  v->word = (v->word & ~TYPE_MASK) | ((static_cast<uint64_t>(t) & 7) << VAR_TYPE_SHIFT);
}

PyObject *var_getname(var_s *v) {
  if (PyObject *name = var_storedname(v)) return Py_NewRef(name);
  // The default name is made on each call and never stored: serial 42 gives "C42".
  PyObject *name = PyUnicode_FromFormat("C%llu", static_cast<unsigned long long>(var_serial(v)));
  if (name == nullptr) {
    // Any formatting error is replaced by the InterfaceError the header promises.
    PyErr_Clear();
    PyErr_SetString(zpy_interf_exc, "Internal error in variable name");
  }
  return name;
}

PyObject *var_storedname(var_s *v) {
  // The map is read only when the flag says it holds an entry for this serial.
  return (v->word & bit(VAR_NAMEMAP_BIT)) ? namemap_get(zrn_py_env.var_names, var_serial(v)) : nullptr;
}

int var_setname(var_s *v, PyObject *name) {
  return zrn_word::set_name(v->word, VAR_NAMEMAP_BIT, zrn_py_env.var_names, var_serial(v), name);
}

int var_checkbounds(long long vartype, double *lb, double *ub) {
  // The cast to unsigned turns a negative type into a huge value, so one test rejects both ends:
  // -1 becomes 2^64 - 1, which is greater than 5.
  if (static_cast<unsigned long long>(vartype) > ZRN_PARTIALLYINTEGER) {
    PyErr_SetString(zpy_model_exc, BAD_TYPE_MSG);
    return -1;
  }
  // Crossed bounds are not rounded: lb 2.5 and ub 1.5 pass through unchanged.
  if ((vartype == ZRN_BINARY || vartype == ZRN_INTEGER) && *lb <= *ub) {
    *lb = std::ceil(*lb);
    *ub = std::floor(*ub);
  }
  return 0;
}

// The caller owns serials first to first + n - 1; the counter and lock are those of take_serial.
uint64_t var_reserve_serials(uint64_t n) {
  ZrnLock lock(ZRN_MUTEX_VAR_SERIAL);
  const uint64_t first = zrn_py_env.next_var_serial;
  zrn_py_env.next_var_serial += n;
  return first;
}

var_s *var_create(uint64_t serial, double lb, double ub, double threshold, int vartype) {
  PyObject *obj = var_type.tp_alloc(&var_type, 0);
  if (obj == nullptr) return nullptr;
  var_s *v = reinterpret_cast<var_s *>(obj);
  // A word holding only the serial has every code, flag and type bit at 0, which means lb 0, ub
  // +infinity, no threshold and continuous.
  v->word = serial & VAR_SERIAL_MASK;
  if (set_nondefaults(v, lb, ub, threshold, vartype) != 0) {
    // Dropping the object runs var_dealloc, which erases any map entries set_nondefaults had
    // already added under this serial.
    Py_DECREF(obj);
    return nullptr;
  }
  return v;
}
