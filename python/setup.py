"""Builds caseconv._caseconv from the library's own sources, one folder up,
with the C++ compiler setuptools finds (C++23 where it has it, else C++20),
its files compiled in parallel."""

import os
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

try:
    from setuptools.errors import CompileError
except ImportError:  # setuptools before 59
    from distutils.errors import CompileError

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

# Every source of the library: the folders hold nothing else.
LIBRARY = sorted(
    os.path.relpath(path, HERE)
    for folder in ("str", "styles", "formats", "objects", "base")
    for path in (ROOT / folder).rglob("*.cpp")
)


def accepts(compiler, flag):
    """Whether the compiler builds a C++ file with `flag`."""
    with tempfile.TemporaryDirectory() as folder:
        probe = os.path.join(folder, "probe.cpp")
        with open(probe, "w") as out:
            out.write("int main() { return 0; }\n")
        try:
            compiler.compile([probe], output_dir=folder, extra_postargs=[flag])
        except CompileError:
            return False
    return True


class ParallelBuildExt(build_ext):
    def finalize_options(self):
        super().finalize_options()
        if not self.parallel:
            self.parallel = os.cpu_count() or 1

    def build_extensions(self):
        # C++23 where the compiler has it, as the library's own build does:
        # its std::string::resize_and_overwrite lets a result be written
        # without zero-filling its room first. C++20 otherwise.
        standard = "-std=c++2b" if accepts(self.compiler, "-std=c++2b") else "-std=c++20"
        for extension in self.extensions:
            extension.extra_compile_args = [standard, *extension.extra_compile_args]
        super().build_extensions()


setup(
    packages=["caseconv"],
    package_data={"caseconv": ["py.typed", "*.pyi"]},
    ext_modules=[
        Extension(
            "caseconv._caseconv",
            sources=["src/caseconv_module.cpp", *LIBRARY],
            include_dirs=[os.path.relpath(ROOT, HERE)],
            language="c++",
            extra_compile_args=["-O2", "-fvisibility=hidden"],
        )
    ],
    cmdclass={"build_ext": ParallelBuildExt},
)
