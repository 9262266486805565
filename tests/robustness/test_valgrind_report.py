"""The memcheck verdict of scripts/valgrind.sh: what it charges to the module."""

import importlib.util
import pathlib

import pytest

_path = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "valgrind_report.py"
_spec = importlib.util.spec_from_file_location("valgrind_report", _path)
report = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(report)

MALLOC = "==7==    at 0x48417B4: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)"
NEW = "==7==    by 0x4A1: operator new(unsigned long) (in /usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30)"
OURS = "==7==    by 0x92EA5BA: ??? (in /venv/site-packages/brelvo.cpython-312-x86_64-linux-gnu.so)"
SIMDESK = "==7==    by 0x93EA5BA: ??? (in /venv/site-packages/simdesk/_core.cpython-312-x86_64-linux-gnu.so)"
PYTHON = "==7==    by 0x4A58DA0: PyUnicode_New (unicodeobject.c:1251)"
MAIN = "==7==    by 0x4B0A735: Py_RunMain (main.c:711)"


@pytest.mark.parametrize(
    "record, charged",
    [
        (["Invalid read of size 8", "   at 0x1: strncmp (strcmp-sse2.S:160)", OURS], True),
        (["Invalid write of size 4", "   at 0x1: memcpy (vg_replace_strmem.c:1)", MAIN], False),
        (["Conditional jump or move depends on uninitialised value(s)", SIMDESK, MAIN], True),
        (["40 bytes in 1 blocks are definitely lost in loss record 1 of 2", MALLOC, NEW, OURS, MAIN], True),
        (["7,101 bytes in 144 blocks are definitely lost in loss record 3 of 9", MALLOC, PYTHON, OURS], False),
        (["16 bytes in 1 blocks are indirectly lost in loss record 2 of 9", MALLOC, NEW, OURS], False),
    ],
)
def test_errors_are_charged_to_the_module_only_when_its_code_is_at_fault(tmp_path, record, charged):
    log = tmp_path / "memcheck.log"
    log.write_text("==7== Memcheck, a memory error detector\n==7== \n" + "\n".join(
        line if line.startswith("==") else f"==7== {line}" for line in record) + "\n==7== \n")
    assert report.main(log) == (1 if charged else 0)
