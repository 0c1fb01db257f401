// HiGHS's interior-point solver HiPO lives in an optional extension library
// (PyPI highspy-extras, libhighs_extras.so) that HiGHS looks for at run time.
// This file finds and loads it once per process.
#pragma once

namespace zrnx {

// Loads the extension library when it can be found; HiGHS looks for it once,
// when its first instance is created, and keeps the answer, so every
// instance is created after this call.  Once per process; safe from any
// thread.
void loadHipoExtension();

// Whether HiPO can run: the extension library is loaded (found on the
// library path, in the highspy_extras package beside the HiGHS package in
// use, or where the build found it) and HiGHS accepts the choice of HiPO.
// Decided once per process; safe from any thread.
bool hipoAvailable();

}  // namespace zrnx
