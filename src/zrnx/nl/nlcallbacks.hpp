// The nonlinear component's own callback slots: one (function, data) per
// event, set by ZRNLsetcb<event> (a second call replaces the first).
#pragma once

#include "zrnx.h"

namespace zrnx::nl {

struct NlCallbacks {
  ZRNLmsjobcb msjobstart = nullptr;
  void *msjobstartData = nullptr;
  ZRNLmsjobcb msjobend = nullptr;
  void *msjobendData = nullptr;
  ZRNLmswinnercb mswinner = nullptr;
  void *mswinnerData = nullptr;
};

}  // namespace zrnx::nl
