import pyscipopt


def new_model():
    m = pyscipopt.Model()
    m.hideOutput()
    return m


def solve(m, timelimit):
    if timelimit is not None:
        m.setParam("limits/time", float(timelimit))
    m.optimize()
    if timelimit is not None:
        return None
    return m.getObjVal()
