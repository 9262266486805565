# What the tests need where the host has no Windows: the simulated desktop that
# stands in for it, and a probe module of runtime functions of every kind.

# The simulated desktop installs top-level win32gui, win32api, ... modules, so
# by default (AUTO) it is built only where the real ones cannot be imported:
# never on Windows, and never beside an installed pywin32. Its own stand-ins,
# left by an earlier install, import simdesk and do not count.
set(BRELVO_SIMDESK AUTO CACHE STRING "Build the simulated desktop: AUTO (where the Windows modules are missing), ON, OFF")
set(brelvo_simdesk ${BRELVO_SIMDESK})
if(brelvo_simdesk STREQUAL "AUTO")
  set(brelvo_simdesk ON)
  if(WIN32)
    set(brelvo_simdesk OFF)
  else()
    execute_process(
      COMMAND "${Python_EXECUTABLE}" -c "import sys, win32gui, win32api, win32con, win32ui; sys.exit('simdesk' in sys.modules)"
      RESULT_VARIABLE brelvo_windows_modules_missing OUTPUT_QUIET ERROR_QUIET)
    if(brelvo_windows_modules_missing EQUAL 0)
      message(STATUS "brelvo: the host's Windows modules are importable; the simulated desktop is not built")
      set(brelvo_simdesk OFF)
    endif()
  endif()
endif()
if(brelvo_simdesk)
  add_subdirectory(simdesk)
endif()

option(BRELVO_PROBE "Build the runtime probe module the tests use" ON)
if(BRELVO_PROBE AND NOT WIN32)
  file(GLOB BRELVO_RUNTIME_SOURCES CONFIGURE_DEPENDS src/runtime/*.cpp)
  Python_add_library(brelvo_probe MODULE WITH_SOABI tests/probe/probe.cpp ${BRELVO_RUNTIME_SOURCES})
  set_target_properties(brelvo_probe PROPERTIES OUTPUT_NAME _brelvo_probe)
  target_include_directories(brelvo_probe PRIVATE src)
  brelvo_strict(brelvo_probe)
  install(TARGETS brelvo_probe DESTINATION .)
endif()
