"""zarnex: build and solve optimisation models from Python.

Everything of the compiled core ``zarnexlib`` is available here: the modelling
objects, the problem type, the exceptions and the module constants.
"""

import zarnexlib as _zarnexlib
from zarnexlib import *  # noqa: F401,F403

from . import enums  # noqa: F401

__version__ = "0.1.0"

# Names of zarnexlib that a star import leaves out (those with a leading
# underscore stay private).
for _name in dir(_zarnexlib):
    if not _name.startswith("_"):
        globals()[_name] = getattr(_zarnexlib, _name)
del _name


def __getattr__(name):
    # `zarnex.controls` is the module controls object: reading it fills the
    # control tables (which starts the solver library), so it is made on
    # first use rather than at import.
    if name == "controls" and hasattr(_zarnexlib, "_getcontrols"):
        return _zarnexlib._getcontrols()
    raise AttributeError(f"module 'zarnex' has no attribute {name!r}")
