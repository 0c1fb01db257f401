// Solver output on Python's sys.stdout.
#pragma once

// Global message handler of the library (registered at the first start).
int zrn_py_print(void *object, void *userdata, void *thread, const char *text, int msgtype,
                 int msgcode);
// Writes one line to sys.stdout when module output is enabled.
int zrn_py_print_general(const char *text);
// Flushes sys.stdout when module output is enabled; errors are ignored.
void zrn_py_flush_stdout();
// Module output switch, read under its mutex.
bool zrn_output_enabled();
