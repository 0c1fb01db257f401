import pyoptinterface as poi
from pyoptinterface import highs

highs.autoload_library()


def new_model():
    m = highs.Model()
    m.set_model_attribute(poi.ModelAttribute.Silent, True)
    return m


def solve(m, timelimit):
    if timelimit is not None:
        m.set_raw_parameter("time_limit", float(timelimit))
    m.optimize()
    if timelimit is not None:
        return None
    return m.get_model_attribute(poi.ModelAttribute.ObjectiveValue)
