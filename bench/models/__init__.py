"""One module per model and package: bench/models/<model>_<package>.py.

Each module has `build(n)`, which returns the model held by the package,
and `solve(model, timelimit)`, which hands it to the solver (a time limit
of 0 stops the solver as soon as it has the model) and returns the
objective value, or None when there is none.
"""
