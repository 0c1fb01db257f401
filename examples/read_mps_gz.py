"""Reading a compressed MPS file.

A small knapsack-style MIP is written to model.mps.gz (a name ending in .gz
is written and read compressed), then read into a new problem: reading
rebuilds the var and constraint objects, so the model can be inspected and
solved as if it had been built in Python.
"""

import os
import tempfile

import zarnex

VALUES = [10.0, 13.0, 7.0, 8.0, 11.0]
WEIGHTS = [5.0, 7.0, 3.0, 4.0, 6.0]
CAPACITY = 14.0


def write_model(path):
    take = [zarnex.var(name=f"take_{i}", vartype=zarnex.binary) for i in range(len(VALUES))]
    p = zarnex.problem(name="knapsack", sense=zarnex.maximize)
    p.setOutputEnabled(False)
    p.addVariable(take)
    p.addConstraint(zarnex.constraint(zarnex.Sum(w * t for w, t in zip(WEIGHTS, take)) <= CAPACITY, name="capacity"))
    p.setObjective(zarnex.Sum(v * t for v, t in zip(VALUES, take)))
    p.write(path)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "model.mps.gz")
        write_model(path)
        with open(path, "rb") as f:
            assert f.read(2) == b"\x1f\x8b"         # a gzip file
        p = zarnex.problem()
        p.setOutputEnabled(False)
        p.read(path)

    take = p.getVariable()                           # the var objects the file described
    row = p.getConstraint(0)
    print(f"read {p.attributes.cols} columns, {p.attributes.rows} row '{row.name}', "
          f"{p.attributes.binarycols} binary")
    p.solve()
    chosen = [v.name for v in take if p.getSolution(v) > 0.5]
    print(f"value {p.getObjVal():.1f}: take {chosen}")

    # Checked by enumerating all 32 choices.
    best = max(sum(VALUES[i] for i in range(5) if m >> i & 1)
               for m in range(32) if sum(WEIGHTS[i] for i in range(5) if m >> i & 1) <= CAPACITY)
    assert abs(p.getObjVal() - best) < 1e-9
    assert [v.name for v in take] == [f"take_{i}" for i in range(5)] and row.name == "capacity"


if __name__ == "__main__":
    main()
