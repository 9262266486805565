"""Whether a read of the environment ran os's Python code, or found its answer without it."""

import _collections_abc
import os
import sys


def os_code_run_by(action):
    """The functions of os and of the mapping classes that `action` ran in Python."""
    # Their code's own file names: the standard library may run them frozen.
    files = {os.getenv.__code__.co_filename, _collections_abc.Mapping.get.__code__.co_filename}
    ran = []

    def profile(frame, event, arg):
        if event == "call" and frame.f_code.co_filename in files:
            ran.append(frame.f_code.co_qualname)

    sys.setprofile(profile)
    try:
        action()
    finally:
        sys.setprofile(None)
    return ran
