// NumPy's array and ufunc C interfaces for the files of this folder.  The
// tables of function pointers are filled once, by setup.cpp, which defines
// ZRN_NUMPY_IMPORT before including this header.
#pragma once

#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_2_0_API_VERSION
#define NPY_TARGET_VERSION NPY_2_0_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL zrn_numpy_array_api
#define PY_UFUNC_UNIQUE_SYMBOL zrn_numpy_ufunc_api
#ifndef ZRN_NUMPY_IMPORT
#define NO_IMPORT_ARRAY
#define NO_IMPORT_UFUNC
#endif

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>
