import mip


def new_model(sense=mip.MINIMIZE):
    # The bundled solver, named explicitly: the package would otherwise pick
    # another one when it finds it installed.
    m = mip.Model(sense=sense, solver_name=mip.CBC)
    m.verbose = 0
    return m


def solve(m, timelimit):
    if timelimit is not None:
        m.optimize(max_seconds=float(timelimit))
        return None
    m.optimize()
    return m.objective_value
