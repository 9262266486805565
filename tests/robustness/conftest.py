import pytest

from surface import quiet_platform


@pytest.fixture
def quiet(monkeypatch):
    """The module's platform names replaced by do-nothing fakes."""
    return quiet_platform(monkeypatch)
