"""Builds the Python modules with CMake for `pip install --no-build-isolation .`.

setuptools only drives CMake: configure, build, then `cmake --install` of the "python" component
into the folder that becomes the wheel. What ends up in the wheel is therefore decided in
CMakeLists.txt (install(... COMPONENT python)), so a further module or package is added there, not
here. When the build cannot work, the missing Debian packages are named and nothing is installed:
pip only installs a wheel that was built completely.
"""
import os
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent

# Debian packages the module build needs (a subset of scripts/install_deps.sh), each with the
# command or file whose absence shows that the package is missing.
BUILD_PACKAGES = {
    "build-essential": "g++",
    "cmake": "cmake",
    "libsdl2-dev": "/usr/include/SDL2/SDL.h",
    "libsdl2-image-dev": "/usr/include/SDL2/SDL_image.h",
    "libsdl2-ttf-dev": "/usr/include/SDL2/SDL_ttf.h",
    "libsdl2-mixer-dev": "/usr/include/SDL2/SDL_mixer.h",
    "libgif-dev": "/usr/include/gif_lib.h",
    "python3-dev": str(Path(sysconfig.get_paths()["include"]) / "Python.h"),
}


def missing_packages():
    return [package for package, probe in BUILD_PACKAGES.items()
            if not (Path(probe).exists() if probe.startswith("/") else shutil.which(probe))]


def stop(message):
    missing = missing_packages()
    if missing:
        message += ("\n\nMissing Debian packages: " + " ".join(missing) +
                    "\nInstall them with: sudo apt-get install " + " ".join(missing) +
                    "\n(or run: bash scripts/install_deps.sh)")
    sys.exit("Vandrel could not be built. " + message)


class CMakeBuild(build_ext):
    def run(self):
        missing = missing_packages()
        if missing:
            stop("Some build tools or libraries are not installed.")
        build_dir = Path(self.build_temp).resolve() / "cmake"
        install_dir = Path(self.build_lib).resolve()
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                     f"-DPython_EXECUTABLE={sys.executable}", "-DVANDREL_TESTS=OFF", "-DVANDREL_BENCH=OFF"]
        if shutil.which("ccache"):
            configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
        jobs = os.environ.get("JOBS", str(os.cpu_count() or 1))
        steps = [(configure, "configuring"),
                 (["cmake", "--build", str(build_dir), "-j", jobs], "compiling"),
                 (["cmake", "--install", str(build_dir), "--component", "python", "--prefix", str(install_dir)],
                  "collecting the files")]
        for command, what in steps:
            print(" ".join(command), flush=True)
            if subprocess.run(command).returncode != 0:
                stop(f"CMake failed while {what}; its messages are above.")


# setuptools wants its egg-info folder to exist before it starts.
(ROOT / "build-pip").mkdir(exist_ok=True)

setup(
    # The modules come from CMake; setuptools must not look for Python packages in the source tree.
    packages=[],
    py_modules=[],
    ext_modules=[Extension("_pyselvane", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Keep setuptools' work files out of build/, which is the CMake tree of the scripts.
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
)
