"""Enumerations of solve and solution statuses.

Their values are those of the module constants ``solvestatus_*`` and
``solstatus_*``, and each member is named after its constant: ``COMPLETED``
for ``solvestatus_completed`` (the lower-case name is an alias).  Calling an
enumeration with an int gives its member: ``SolveStatus(3)``.
"""

import enum


class SolveStatus(enum.IntEnum):
    """How far the last solve got."""

    UNSTARTED = 0
    STOPPED = 1
    FAILED = 2
    COMPLETED = 3
    unstarted = 0
    stopped = 1
    failed = 2
    completed = 3


class SolStatus(enum.IntEnum):
    """What the last solve found."""

    NOTFOUND = 0
    OPTIMAL = 1
    FEASIBLE = 2
    INFEASIBLE = 3
    UNBOUNDED = 4
    notfound = 0
    optimal = 1
    feasible = 2
    infeasible = 3
    unbounded = 4
