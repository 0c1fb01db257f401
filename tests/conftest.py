import pytest

import zarnex


@pytest.fixture
def stopped_library():
    """Leaves the test with the solver library stopped, as after import."""
    while zarnex.free():
        pass
    yield
    while zarnex.free():
        pass
