// The `var` and `constraint` objects that stand for columns and rows the
// solver API members create (addcols, addrows, loadproblem), and their entry
// into the problem's lists and index maps.
#pragma once

#include <Python.h>

#include <cstdint>
#include <vector>

#include "module/pyref.h"

struct problem_s;

// n new variables with the bounds (null: 0 and +inf), type letters (null:
// all continuous), thresholds (null or <= -1e20: none) and names (null or
// None: none; else a sequence of at least n names).  0, or -1 with an error.
int newobj_vars(int n, const double *lb, const double *ub, const char *types, const double *limit,
                PyObject *names, std::vector<PyRef> *out);

// m new constraints whose bounds follow the row types, right-hand sides and
// ranges (null: 0), named from names (null or None: none).
int newobj_rows(int m, const char *rowtype, const double *rhs, const double *range, PyObject *names,
                std::vector<PyRef> *out);

// Appends the objects to the problem's variable (cols) or constraint list
// and maps them to the library indices first, first + 1, ...  On failure
// nothing stays registered.  0, or -1 with an error.
int newobj_register(problem_s *p, bool cols, const std::vector<PyRef> &objs, int first);

// Adds coef times the problem's variable at library column col to the body
// of a constraint made by newobj_rows; columns without a variable are
// skipped.  0, or -1 with an error.
int newobj_add_term(problem_s *p, PyObject *con, int col, double coef);

// Deletes the library columns (cols) or rows first .. last (a failed add).
void newobj_drop_library(problem_s *p, bool cols, int first, int last);
