"""What a new user does: install the package offline with pip into an
environment that sees Debian's libraries, and run the README's example as
written."""

import os
import re
import shutil
import subprocess

import pytest

import sha
from conftest import BUILD, LIBRARY, PYTHON_DIR, ROOT

SYSTEM_PYTHON = "/usr/bin/python3"


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(sha VERSION ([\d.]+)", text).group(1)


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(extra)
    return env


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A virtual environment with the package pip-installed from a copy of
    python/ (so the build leaves nothing in the checkout)."""
    base = tmp_path_factory.mktemp("install")
    src = base / "src"
    shutil.copytree(PYTHON_DIR, src, ignore=shutil.ignore_patterns(
        "tests", "__pycache__", "build", "*.egg-info"))
    env_dir = base / "env"
    subprocess.run([SYSTEM_PYTHON, "-m", "venv", "--system-site-packages",
                    "--without-pip", str(env_dir)], check=True)
    python = env_dir / "bin" / "python"
    r = subprocess.run([str(python), "-m", "pip", "install",
                        "--no-build-isolation", "--no-index",
                        "--no-cache-dir", "--disable-pip-version-check",
                        str(src)], capture_output=True, text=True,
                       env=clean_env(PIP_NO_INPUT="1"))
    assert r.returncode == 0, r.stdout + r.stderr
    assert f"Successfully installed sha-{sha.__version__}" in r.stdout
    return python


def test_the_version_is_the_projects(venv):
    assert sha.__version__ == project_version()
    assert os.environ.get("SHA_PROJECT_VERSION", sha.__version__) == \
        sha.__version__
    out = subprocess.run(
        [str(venv), "-c", "import importlib.metadata as m, sha; "
         "print(m.version('sha'), sha.__file__)"],
        capture_output=True, text=True, check=True, cwd="/",
        env=clean_env()).stdout.split()
    assert out[0] == sha.__version__
    assert out[1].startswith(str(venv.parent.parent)), "the installed copy"


def readme_example():
    text = (ROOT / "README.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, flags=re.S)
    assert len(blocks) == 1
    return blocks[0]


def test_the_readme_example_runs_as_written(venv, tmp_path):
    code = readme_example()
    assert len(code.strip().splitlines()) <= 10, "a ten-line example"
    # Run from a checkout's root: the build tree is where it says.
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / BUILD.name).symlink_to(BUILD)
    (tmp_path / "example.py").write_text(code)
    r = subprocess.run([str(venv), "example.py"], cwd=tmp_path,
                       capture_output=True, text=True,
                       env=clean_env(SHA_LIBRARY=str(LIBRARY),
                                     MPLBACKEND="Agg"))
    assert r.returncode == 0, r.stderr
    assert "1000 packets" in r.stdout
    assert "engine_mae" in r.stdout and "10000010" in r.stdout
    for picture in ("queue.png", "accuracy.png"):
        assert (tmp_path / picture).stat().st_size > 1000


def test_pip_shows_the_licence_and_the_install_is_typed(venv):
    r = subprocess.run([str(venv), "-m", "pip", "show", "--files", "sha"],
                       capture_output=True, text=True, cwd="/",
                       env=clean_env(PIP_DISABLE_PIP_VERSION_CHECK="1"))
    assert r.returncode == 0, r.stderr
    fields = dict(line.split(": ", 1) for line in r.stdout.splitlines()
                  if ": " in line)
    assert fields["License"] == "Proprietary"
    assert fields["Version"] == sha.__version__
    assert "sha/py.typed" in r.stdout, "type checkers read the hints"


def test_the_batch_command_runs_from_the_install(venv):
    r = subprocess.run([str(venv), "-m", "sha.batch", "--help"],
                       capture_output=True, text=True, cwd="/",
                       env=clean_env())
    assert r.returncode == 0 and "--scheduler" in r.stdout
