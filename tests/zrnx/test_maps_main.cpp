// Entry point of the container suites: the maps hold Python references, so
// the tests run inside an embedded interpreter.
#include <Python.h>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Py_Initialize();
  int rc = RUN_ALL_TESTS();
  if (Py_FinalizeEx() < 0 && rc == 0) rc = 1;
  return rc;
}
