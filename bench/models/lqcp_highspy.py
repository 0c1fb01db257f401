import highspy
import numpy as np

from . import _data
from ._highspy import new_model, solve  # noqa: F401


def build(n):
    d = _data.lqcp(n)
    ct, cx, tdx, yt, wy, wu = d["c_t"], d["c_x"], d["two_dx"], d["yt"], d["wy"], d["wu"]
    h = new_model()
    y = [h.addVariables(n + 1, lb=0, ub=0 if i == 0 else 1, out_array=True) for i in range(n + 1)]
    u = h.addVariables(n + 1, lb=0, ub=1, out_array=True)  # u[0] is not used
    h.addConstrs(
        ct * (y[i + 1][j] - y[i][j])
        - cx * (y[i][j - 1] - 2 * y[i][j] + y[i][j + 1] + y[i + 1][j - 1] - 2 * y[i + 1][j] + y[i + 1][j + 1])
        == 0
        for i in range(n)
        for j in range(1, n)
    )
    h.addConstrs(y[i][2] - 4 * y[i][1] + 3 * y[i][0] == 0 for i in range(1, n + 1))
    h.addConstrs(y[i][n - 2] - 4 * y[i][n - 1] + 3 * y[i][n] - tdx * (u[i] - y[i][n]) == 0 for i in range(1, n + 1))
    # The modelling calls take linear objectives only: the linear part and
    # the constant go through them, the diagonal Hessian is passed as arrays.
    yn = y[n]
    h.setObjective(
        h.qsum(-2.0 * wy[j] * yt[j] * yn[j] for j in range(n + 1)) + _data.lqcp_objective_constant(d),
        sense=highspy.ObjSense.kMinimize,
    )
    diag = {yn[j].index: 2.0 * wy[j] for j in range(n + 1)}
    diag.update({u[i].index: 2.0 * wu[i] for i in range(1, n + 1)})
    dim = h.numVariables
    value = np.zeros(dim)
    for k, v in diag.items():
        value[k] = v
    hess = highspy.HighsHessian()
    hess.dim_ = dim
    hess.format_ = highspy.HessianFormat.kTriangular
    hess.start_ = np.arange(dim + 1, dtype=np.int32)
    hess.index_ = np.arange(dim, dtype=np.int32)
    hess.value_ = value
    h.passHessian(hess)
    return h
