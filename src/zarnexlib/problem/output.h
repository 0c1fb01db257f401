// The log lines of one problem on sys.stdout.
#pragma once

#include "zrnx.h"

void zrn_py_print_prob(ZRNXprob prob, void *problem, const char *text, int len, int msgtype);
void zrn_py_print_probNL(ZRNLprob nlprob, void *problem, const char *text, int len, int msgtype);
