// Solver API members of the groups "Branching directions" and "Tuning" with an
// algorithm of their own: getdirs, whose lists take as many items as the
// problem has directives.
#include <Python.h>

#include "binding/members.h"
#include "module/allocator.h"
#include "module/callib.h"
#include "problem/problem.h"

// getdirs(indices, prios, branchdirs, uppseudo, downpseudo): each a list (or
// None when not wanted), at least one a list; the lists are filled with the
// directives in column order.
PyObject *member_getdirs(problem_s *p, const member_def &, member_ctx &c) {
  static const char *const kMsg = "Must provide arguments (as lists) to getdirs";
  static const int kinds[5] = {CONV_COL, CONV_INT, CONV_CHAR, CONV_DBL, CONV_DBL};
  bool any = false;
  for (int k = 0; k < 5; ++k) {
    if (!c.given(k)) continue;
    if (!PyList_Check(c.v[k].o)) return member_interface_error(kMsg);
    any = true;
  }
  if (!any) return member_interface_error(kMsg);
  int n = 0;
  if (zrnxapi::CallLib(ZRNXgetdirs, p->prob, &n, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) return nullptr;
  conv_array arr[5];
  for (int k = 0; k < 5; ++k) {
    if (!c.given(k)) continue;
    size_t bytes = static_cast<size_t>(n > 0 ? n : 1) * conv_elem_size(kinds[k]);
    if (zo_MemoryAllocator_Alloc_Untyped(zo_MemoryAllocator_DefaultHeap, bytes, arr[k].out()) != 0) return nullptr;
  }
  int again = 0;
  if (zrnxapi::CallLib(ZRNXgetdirs, p->prob, &again, arr[0].as<int>(), arr[1].as<int>(), arr[2].as<char>(),
                       arr[3].as<double>(), arr[4].as<double>()) != 0)
    return nullptr;
  for (int k = 0; k < 5; ++k)
    if (c.given(k) && conv_arr2obj(p, n, arr[k].get(), c.v[k].o, kinds[k]) != 0) return nullptr;
  Py_RETURN_NONE;
}
