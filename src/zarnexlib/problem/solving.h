// SIGINT handling around solves, shared by every method that starts one.
#pragma once

// Switches SIGINT to its default action for the outermost of nested solves
// (the library installs its own handler while it runs) and restores the
// previous action when that solve ends.  Called with the interpreter lock
// held.
void setSigIntHandler();
void resetSigIntHandler();
