import gurobipy as gp

_env = None


def new_model():
    global _env
    if _env is None:
        _env = gp.Env(params={"OutputFlag": 0})
    return gp.Model(env=_env)


def solve(m, timelimit):
    if timelimit is not None:
        m.Params.TimeLimit = float(timelimit)
    m.optimize()
    if timelimit is not None:
        return None
    return m.ObjVal
