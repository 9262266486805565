# win32ui of the simulated desktop: nothing yet; screen capture comes later.
import simdesk  # noqa: F401  (sets up ctypes.windll too)
