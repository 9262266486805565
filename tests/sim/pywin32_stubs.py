"""pywin32's published type stubs (the types-pywin32 distribution) as the
reference for what pywin32's own modules hold.

Run as a script, writes the lists of names the simulated desktop ships
(simdesk/pywin32_names/<module or type>.txt) from the installed stubs.
"""

import ast
import pathlib
import sysconfig

# Each stand-in module and the stub file that describes pywin32's module.
STUB_FILES = {
    "pywintypes": "win32-stubs/lib/pywintypes.pyi",
    "win32api": "win32-stubs/win32api.pyi",
    "win32clipboard": "win32-stubs/win32clipboard.pyi",
    "win32con": "win32-stubs/lib/win32con.pyi",
    "win32gui": "win32-stubs/win32gui.pyi",
    "win32process": "win32-stubs/win32process.pyi",
    "win32ui": "pythonwin-stubs/win32ui.pyi",
}
# The module of the classes whose instances pywin32's functions return, and
# those of them the stand-ins make.
TYPES_FILE = "_win32typing-stubs/__init__.pyi"
TYPES = ("PyCBitmap", "PyCDC", "PyCWnd")

SITE = pathlib.Path(sysconfig.get_paths()["purelib"])
NAMES_DIR = pathlib.Path(__file__).resolve().parents[2] / "simdesk" / "python" / "simdesk" / "pywin32_names"


def _definitions(body):
    """Names a stub body defines or re-exports (`import x as x`), by node."""
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            yield node.name, node
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            yield node.target.id, node
        elif isinstance(node, ast.Assign):
            for target in node.targets:
                if isinstance(target, ast.Name):
                    yield target.id, node
        elif isinstance(node, ast.ImportFrom):
            for alias in node.names:
                if alias.asname is not None and alias.asname == alias.name:
                    yield alias.name, node


def _parse(relative):
    path = SITE / relative
    if not path.exists():
        raise FileNotFoundError(f"{path}: types-pywin32 is not installed")
    return ast.parse(path.read_text(encoding="utf-8"))


def module_names(module):
    """The public names pywin32's `module` has, as its stubs say."""
    return frozenset(name for name, _ in _definitions(_parse(STUB_FILES[module]).body) if not name.startswith("_"))


def class_members(class_name):
    """The public attributes of one of pywin32's object types (PyCDC, ...)."""
    for name, node in _definitions(_parse(TYPES_FILE).body):
        if name == class_name and isinstance(node, ast.ClassDef):
            return frozenset(member for member, _ in _definitions(node.body) if not member.startswith("_"))
    raise LookupError(f"no class {class_name} in the stubs")


def keyword_parameters(module, function):
    """The parameters of pywin32's `module`.`function` that a caller may pass
    by keyword, over all its overloads."""
    for name, node in _definitions(_parse(STUB_FILES[module]).body):
        if name == function and isinstance(node, ast.FunctionDef):
            yield from (parameter.arg for parameter in node.args.args + node.args.kwonlyargs)


def names_files():
    """{file the simulated desktop ships: its text}, for each module and object type."""
    lists = {module: module_names(module) for module in STUB_FILES}
    lists.update({type_name: class_members(type_name) for type_name in TYPES})
    return {NAMES_DIR / f"{key}.txt": "".join(f"{name}\n" for name in sorted(names)) for key, names in lists.items()}


if __name__ == "__main__":
    NAMES_DIR.mkdir(exist_ok=True)
    for path, text in names_files().items():
        path.write_text(text, encoding="ascii")
        print("wrote", path)
