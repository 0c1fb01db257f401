import highspy


def new_model():
    h = highspy.Highs()
    h.silent()
    return h


def solve(h, timelimit):
    if timelimit is not None:
        h.setOptionValue("time_limit", float(timelimit))
    h.solve()
    if timelimit is not None:
        return None
    return h.getInfo().objective_function_value
