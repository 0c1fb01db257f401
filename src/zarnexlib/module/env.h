// The global environment record of the module: everything that is not owned
// by one problem.  One static instance, zero-filled at load.
#pragma once

#include <Python.h>
#include <pthread.h>

#include <cstdint>

struct boundmap;
struct namemap;
struct problem_s;

// The mutexes of the record, by what they guard.
enum zrn_mutex_id {
  ZRN_MUTEX_VAR_SERIAL = 0,
  ZRN_MUTEX_CON_SERIAL = 1,
  ZRN_MUTEX_SOS_SERIAL = 2,
  ZRN_MUTEX_CONTROLS = 3,       // control table and the filling of both tables
  ZRN_MUTEX_DEFAULTS = 4,       // default-control dictionary
  ZRN_MUTEX_MSGHANDLERS = 5,    // message-handler list
  ZRN_MUTEX_START = 6,          // start count and nonlinear state
  ZRN_MUTEX_OUTPUT = 7,         // output-enabled flag
  ZRN_NUM_MUTEXES = 8
};

struct zrn_py_env_s {
  PyObject *module;
  uint64_t next_var_serial;
  uint64_t next_con_serial;
  uint64_t next_sos_serial;
  PyObject *module_controls;   // `control` object bound to no problem
  PyObject *control_table;     // lower-case name -> (id, type, kind)
  PyObject *attribute_table;   // lower-case name -> (id, type, kind)
  PyObject *default_controls;  // lower-case name -> value
  PyObject *msghandlers;       // list of [handler, data]
  int32_t nl_state;            // -1 not started, 1 started
  int32_t start_count;
  uint32_t output_enabled;
  boundmap *con_lb;
  boundmap *con_ub;
  boundmap *var_lb;
  boundmap *var_ub;
  boundmap *var_threshold;
  namemap *con_names;
  namemap *var_names;
  PyObject *npvar;
  PyObject *npexpr;
  PyObject *npconstraint;
  pthread_mutex_t mutex[ZRN_NUM_MUTEXES];
  problem_s *live_problems;    // head of the doubly linked list of problems
  int32_t solves_running;      // solves of any problem now running (interpreter lock)
};

extern zrn_py_env_s zrn_py_env;

int init_mutexes();
void destroy_mutexes();

// Holds one of the record's mutexes for a scope.
class ZrnLock {
 public:
  explicit ZrnLock(zrn_mutex_id id) : m_(&zrn_py_env.mutex[id]) { pthread_mutex_lock(m_); }
  ZrnLock(const ZrnLock &) = delete;
  ZrnLock &operator=(const ZrnLock &) = delete;
  ~ZrnLock() { pthread_mutex_unlock(m_); }

 private:
  pthread_mutex_t *m_;
};

// Starts the solver library (counted once however often it is called while
// running): 0, or -1 with InterfaceError set.
int turnZRNXon();
// Undoes one start (one_level != 0) or all of them.  Returns 0, or -1 with
// InterfaceError set (and nothing undone) while a solve runs: the library
// cannot stop under it.
int turnZRNXoff(int one_level);
// Current start count, read under its mutex.
int zrn_start_count();
// Nonlinear state, read under its mutex.
int zrn_nl_state();
