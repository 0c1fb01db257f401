// The module-level functions of zarnexlib.
#pragma once

#include <Python.h>

extern PyMethodDef zarnexmod_methods[];
