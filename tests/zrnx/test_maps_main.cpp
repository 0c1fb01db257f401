// Entry point of the container suites: the maps hold Python references, so
// the tests run inside an embedded interpreter.
#include <Python.h>
#include <gtest/gtest.h>

// Under LeakSanitizer: the embedded interpreter keeps some of its own blocks
// past finalisation; only leaks allocated by the interpreter are excused, so
// blocks the containers themselves lose are still reported.
extern "C" const char *__lsan_default_suppressions() { return "leak:libpython3.11.so\n"; }

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Py_Initialize();
  int rc = RUN_ALL_TESTS();
  if (Py_FinalizeEx() < 0 && rc == 0) rc = 1;
  return rc;
}
