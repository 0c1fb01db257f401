#include "highs/hipo.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "interfaces/highs_c_api.h"

namespace zrnx {

namespace {

constexpr const char *kExtrasName = "libhighs_extras.so";

// Loads the extension library where HiGHS will find it: once loaded, a
// library with its name is found by HiGHS's own lookup.  The handle is kept
// for the life of the process.
bool loadExtras() {
  if (dlopen(kExtrasName, RTLD_NOW | RTLD_GLOBAL)) return true;
  // The highspy_extras package sits in the same site-packages as highsbox,
  // whose libhighs.so is at site-packages/highsbox/highs_dist/lib.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&Highs_create), &info) && info.dli_fname) {
    std::string path(info.dli_fname);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      std::string candidate = path.substr(0, slash) + "/../../../highspy_extras/" + kExtrasName;
      if (dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL)) return true;
    }
  }
#ifdef ZRNX_HIGHS_EXTRAS_DIR
  std::string built = std::string(ZRNX_HIGHS_EXTRAS_DIR) + "/" + kExtrasName;
  if (dlopen(built.c_str(), RTLD_NOW | RTLD_GLOBAL)) return true;
#endif
  return false;
}

// HiGHS refuses the choice of HiPO when its extension is missing.
bool engineAcceptsHipo() {
  void *h = Highs_create();
  if (!h) return false;
  Highs_setBoolOptionValue(h, "output_flag", 0);
  bool ok = Highs_setStringOptionValue(h, "solver", "hipo") == kHighsStatusOk;
  Highs_destroy(h);
  return ok;
}

}  // namespace

void loadHipoExtension() {
  static std::once_flag once;
  std::call_once(once, [] { loadExtras(); });
}

bool hipoAvailable() {
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] {
    loadHipoExtension();
    available = engineAcceptsHipo();
  });
  return available;
}

}  // namespace zrnx
