"""The Python package namari for setuptools: its metadata is in
pyproject.toml; here, the extension namari._namari, built by the project's
CMake build (the target namari_python, with the library it links) rather
than from a second list of sources, and the project's version."""

import os
import re
import shlex
import shutil
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(namari VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    """An extension module that a CMake target builds."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class build_cmake(build_ext):
    def build_extension(self, ext):
        import pybind11

        cmake = shutil.which("cmake")
        if cmake is None:
            sys.exit("namari: cmake: not found (Debian: apt-get install cmake)")
        build = Path(self.build_temp).resolve() / "cmake"
        # CMAKE_ARGS adds settings, as for other CMake-built extensions.
        self.spawn([
            cmake, "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=" + ("Debug" if self.debug else "Release"),
            "-DNAMARI_PYTHON=ON", "-DNAMARI_PROGRAMS=OFF", "-DNAMARI_TESTS=OFF",
            "-DPython3_EXECUTABLE=" + sys.executable,
            "-Dpybind11_DIR=" + pybind11.get_cmake_dir(),
            *shlex.split(os.environ.get("CMAKE_ARGS", "")),
        ])
        command = [cmake, "--build", str(build), "--target", ext.target]
        if self.parallel:
            command += ["--parallel", str(self.parallel)]
        elif "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            command += ["--parallel", str(os.cpu_count() or 1)]
        self.spawn(command)
        # CMake names the module as this interpreter does (its EXT_SUFFIX).
        target = Path(self.get_ext_fullpath(ext.name))
        built = build / "python" / "namari" / target.name
        self.mkpath(str(target.parent))
        self.copy_file(str(built), str(target))


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("namari._namari", target="namari_python")],
    cmdclass={"build_ext": build_cmake},
    # Out of the CMake build folder that the README names build/.
    options={"build": {"build_base": "build-wheel"}},
)
