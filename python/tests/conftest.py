"""Fixtures of the Python suite: the build's library and programs, the
process's engine, and small simulated sessions.

The suite runs from ctest (label "python") with SHA_LIBRARY and
SHA_BUILD_DIR naming the default build; run by hand it finds
build/default beside the package.
"""

import os
import pathlib
import subprocess
import sys

import pytest

os.environ.setdefault("MPLBACKEND", "Agg")

ROOT = pathlib.Path(__file__).resolve().parents[2]
PYTHON_DIR = ROOT / "python"
BUILD = pathlib.Path(os.environ.get("SHA_BUILD_DIR",
                                    ROOT / "build" / "default"))
LIBRARY = pathlib.Path(os.environ.get("SHA_LIBRARY", BUILD / "libsha.so"))
os.environ.setdefault("SHA_LIBRARY", str(LIBRARY))
if str(PYTHON_DIR) not in sys.path:
    sys.path.insert(0, str(PYTHON_DIR))

import sha  # noqa: E402


def tool(name):
    path = BUILD / "tools" / name
    if not path.exists():
        pytest.fail(f"{path} is missing: build the default preset first")
    return str(path)


def run_tool(name, *args, check=True, cwd=None):
    """Runs one of the build's programs; the completed process."""
    r = subprocess.run([tool(name), *map(str, args)], capture_output=True,
                       cwd=cwd)
    if check and r.returncode != 0:
        pytest.fail(f"{name} {' '.join(map(str, args))} failed: "
                    f"{r.stderr.decode(errors='replace')}")
    return r


def simulate(directory, name, *options):
    """A simulated session: (capture, truth) written by sha-sim."""
    cap = pathlib.Path(directory) / f"{name}.cap"
    truth = pathlib.Path(directory) / f"{name}.truth"
    run_tool("sha-sim", *options, cap, truth)
    return str(cap), str(truth)


@pytest.fixture(scope="session")
def engine():
    if not LIBRARY.exists():
        pytest.fail(f"{LIBRARY} is missing: build the default preset first")
    return sha.Engine(str(LIBRARY))


@pytest.fixture
def fresh(engine):
    """The engine, emptied before and after the test."""
    engine.reset()
    yield engine
    engine.reset()


@pytest.fixture(scope="session")
def session(tmp_path_factory):
    """Two stocks and a futures contract for two minutes, with own
    orders and their ground truth."""
    d = tmp_path_factory.mktemp("session")
    return simulate(d, "s", "--seed", 4, "--stocks", 2, "--futures", 1,
                    "--seconds", 120)
