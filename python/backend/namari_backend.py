"""The build backend of the Python package: setuptools' own, which also
asks for CMake from the package index when no CMake new enough to build
the project is on PATH."""

import re
import shutil
import subprocess
from pathlib import Path

from setuptools import build_meta
from setuptools.build_meta import *  # noqa: F401,F403 (every hook not changed here)

ROOT = Path(__file__).resolve().parents[2]


def cmake_minimum():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"cmake_minimum_required\(VERSION ([0-9.]+)", text)
    return found.group(1)


def cmake_version():
    """The version of the cmake on PATH, as a tuple, or None."""
    cmake = shutil.which("cmake")
    if cmake is None:
        return None
    try:
        done = subprocess.run([cmake, "--version"], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.search(r"version (\d+)\.(\d+)", done.stdout)
    return tuple(int(part) for part in found.groups()) if found else None


def cmake_requirement():
    minimum = cmake_minimum()
    have = cmake_version()
    if have is not None and have >= tuple(int(part) for part in minimum.split(".")[:2]):
        return []
    return [f"cmake>={minimum}"]


def get_requires_for_build_wheel(config_settings=None):
    return build_meta.get_requires_for_build_wheel(config_settings) + cmake_requirement()


def get_requires_for_build_editable(config_settings=None):
    return build_meta.get_requires_for_build_editable(config_settings) + cmake_requirement()
