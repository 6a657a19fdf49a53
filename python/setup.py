"""Builds caseconv._caseconv from the library's own sources, one folder up,
with the C++20 compiler setuptools finds, its files compiled in parallel."""

import os
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

# Every source of the library: the folders hold nothing else.
LIBRARY = sorted(
    os.path.relpath(path, HERE)
    for folder in ("str", "styles", "objects", "base")
    for path in (ROOT / folder).rglob("*.cpp")
)


class ParallelBuildExt(build_ext):
    def finalize_options(self):
        super().finalize_options()
        if not self.parallel:
            self.parallel = os.cpu_count() or 1


setup(
    packages=["caseconv"],
    package_data={"caseconv": ["py.typed", "*.pyi"]},
    ext_modules=[
        Extension(
            "caseconv._caseconv",
            sources=["src/caseconv_module.cpp", *LIBRARY],
            include_dirs=[os.path.relpath(ROOT, HERE)],
            language="c++",
            extra_compile_args=["-std=c++20", "-O2", "-fvisibility=hidden"],
        )
    ],
    cmdclass={"build_ext": ParallelBuildExt},
)
