// C entry points of multistart: jobs, presets and the multistart callbacks.
#include <memory>

#include "core/capi.hpp"
#include "nl/multistart.hpp"

using namespace zrnx;
using nl::MsJob;
using nl::Multistart;

namespace {

// Creates the problem's multistart list on first use. Each add function below goes through here,
// so a problem that never adds a job keeps no list.
Multistart &jobsOf(NlProblem &nl) {
  if (!nl.ms) nl.ms = std::make_shared<Multistart>();
  return *nl.ms;
}

template <class T>
std::vector<T> arrayOf(int n, const T *a, const char *what) {
  // A count of zero gives an empty vector without reading the pointer, so a null array is accepted
  // then. A positive count hands the pointer to need, under the name used in its messages.
  if (n < 0) fail(kErrArgument, "The count of %s must not be negative (got %d)", what, n);
  if (n > 0) need(a, what);
  return n > 0 ? std::vector<T>(a, a + n) : std::vector<T>{};
}

// A job from the arrays the C functions take.
MsJob makeJob(const char *description, int ncols, const int *cols, const double *vals, int nint,
              const int *intids, const int *intvals, int ndbl, const int *dblids, const double *dblvals,
              void *object) {
  MsJob job;
  job.description = description ? description : "";
  // Columns and start values share ncols, so they pair by index: cols[k] starts at vals[k].
  job.cols = arrayOf(ncols, cols, "columns");
  job.vals = arrayOf(ncols, vals, "start values");
  const std::vector<int> iid = arrayOf(nint, intids, "integer control ids"),
                         ival = arrayOf(nint, intvals, "integer control values"),
                         did = arrayOf(ndbl, dblids, "double control ids");
  const std::vector<double> dval = arrayOf(ndbl, dblvals, "double control values");
  // Each id vector is as long as its value vector, because both were built from the same count.
  // For example, nint 2 with ids {5, 7} and values {1, 0} gives the pairs (5, 1) and (7, 0).
  for (size_t k = 0; k < iid.size(); ++k) job.intControls.emplace_back(iid[k], ival[k]);
  for (size_t k = 0; k < did.size(); ++k) job.dblControls.emplace_back(did[k], dval[k]);
  job.object = object;
  return job;
}

}  // namespace

ZRNX_EXPORT int ZRNLmsaddjob(ZRNLprob nlprob, const char *description, int ncols, const int *cols,
                             const double *vals, int nint, const int *intids, const int *intvals, int ndbl,
                             const int *dblids, const double *dblvals, void *job) {
  return callNl(nlprob, [&](NlProblem &nl) {
    jobsOf(nl).add(makeJob(description, ncols, cols, vals, nint, intids, intvals, ndbl, dblids, dblvals, job));
  });
}

ZRNX_EXPORT int ZRNLmsaddpreset(ZRNLprob nlprob, const char *description, int preset, int maxjobs, void *data) {
  return callNl(nlprob, [&](NlProblem &nl) {
    // A preset job has no columns or controls of its own. Only preset 0 is rejected, and the
    // rejection comes after building the job; any other number, and maxjobs, are stored as given.
    MsJob job = makeJob(description, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, data);
    if (preset == 0) fail(kErrArgument, "Unknown multistart preset 0: use 1 (random points in the bounds) or 2 "
                                        "(random moves of the initial point)");
    job.preset = preset;
    job.count = maxjobs;
    jobsOf(nl).add(std::move(job));
  });
}

ZRNX_EXPORT int ZRNLmsaddcustompreset(ZRNLprob nlprob, const char *description, int preset, int count, int ncols,
                                      const int *cols, const double *vals, int nint, const int *intids,
                                      const int *intvals, int ndbl, const int *dblids, const double *dblvals,
                                      void *job) {
  return callNl(nlprob, [&](NlProblem &nl) {
    // A custom preset keeps both the preset number with its count and the explicit start values
    // and controls.
    MsJob j = makeJob(description, ncols, cols, vals, nint, intids, intvals, ndbl, dblids, dblvals, job);
    j.preset = preset;
    j.count = count;
    jobsOf(nl).add(std::move(j));
  });
}

ZRNX_EXPORT int ZRNLmsclear(ZRNLprob nlprob) {
  return callNl(nlprob, [&](NlProblem &nl) {
    // Clearing a problem that never had a list does nothing and does not create one.
    if (nl.ms) nl.ms->clear();
  });
}
