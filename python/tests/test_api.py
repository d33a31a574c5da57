"""What a notebook sees of the package: real signatures, docstrings and
type hints on every public function, short reprs and HTML ones, the
engine as a context manager, the versions, one engine across a module
reload, bookkeeping that follows raw calls, and datetimes beside HHMMSS."""

import ctypes
import importlib
import inspect
import pathlib
import subprocess
import typing

import pandas as pd
import pytest

import sha
from conftest import LIBRARY, PYTHON_DIR
from sha import library as L
from sha import version as V

CODE = 10000010
ACCOUNT = "00012345678"

MODULES = ["sha", "sha.engine", "sha.book", "sha.capture", "sha.replay",
           "sha.packets", "sha.plot", "sha.batch", "sha.truth", "sha.times",
           "sha.checks", "sha.frames", "sha.version", "sha.errors",
           "sha.estimators"]


def public_functions():
    """(name, function) of every public function and method of the
    package's modules and classes."""
    seen = {}
    for mod_name in MODULES:
        mod = importlib.import_module(mod_name)
        for name, obj in vars(mod).items():
            if name.startswith("_") or getattr(obj, "__module__", None) \
                    != mod.__name__:
                continue
            if inspect.isfunction(obj):
                seen[f"{mod_name}.{name}"] = obj
            elif inspect.isclass(obj):
                for mname, m in vars(obj).items():
                    if mname.startswith("_") or not inspect.isfunction(m):
                        continue
                    seen[f"{mod_name}.{name}.{mname}"] = m
    return seen


def test_every_engine_method_has_its_real_signature():
    eng_methods = {n: m for n, m in public_functions().items()
                   if n.startswith("sha.engine.Engine.")}
    assert len(eng_methods) > 60
    for name, m in eng_methods.items():
        params = list(inspect.signature(m).parameters)
        assert params[:1] == ["self"], name
        assert "args" not in params and "kwargs" not in params, name
    sig = inspect.signature(sha.Engine().book)
    assert str(sig) == "(code: 'int') -> 'Optional[B.Book]'"
    assert list(inspect.signature(sha.Engine().io_power).parameters) == [
        "code", "filter", "handle", "min_qty", "level_cnt"]


def test_every_public_function_has_a_docstring_and_type_hints():
    missing_doc, missing_hints = [], []
    for name, f in public_functions().items():
        if not (f.__doc__ or "").strip():
            missing_doc.append(name)
        sig = inspect.signature(f)
        params = [p for p in sig.parameters.values()
                  if p.name not in ("self", "cls") and
                  p.kind not in (p.VAR_POSITIONAL, p.VAR_KEYWORD)]
        if any(p.annotation is p.empty for p in params) or \
                sig.return_annotation is sig.empty:
            missing_hints.append(name)
        typing.get_type_hints(f)  # every hint resolves
    assert missing_doc == []
    assert missing_hints == []
    hints = typing.get_type_hints(sha.packets.hoga_packet)
    assert hints["code"] is int
    assert (PYTHON_DIR / "sha" / "py.typed").exists()


def test_reprs_are_short_and_notebooks_get_html(fresh, session):
    cap, truth = session
    run = sha.replay(cap, truth=truth, engine=fresh, date="2027-01-04")
    book = max((run.book(c) for c in run.codes),
               key=lambda b: sum(lv.count for lv in b.levels))
    text = repr(book)
    assert len(text) < 200 and text.startswith(f"<Book {book.code} at ")
    assert ":" in text.split(" at ")[1][:8], "the time as HH:MM:SS"
    assert all(len(repr(lv)) < 200 for lv in book.levels)
    page = book._repr_html_()
    assert page.count("<tr>") == len(book.levels) + 1
    assert "... +" in page or all(lv.count <= 8 for lv in book.levels)
    assert len(page) < 20000
    assert repr(run).startswith(f"<Replay {cap}: ") and len(repr(run)) < 300
    assert "<table" in run._repr_html_() and "estimate" in run._repr_html_()
    assert repr(fresh).startswith("<sha.Engine ") and "modules" in \
        repr(fresh)
    assert "<code>" in fresh._repr_html_()
    for table in (run.table(), run.accuracy_table(), run.accuracy_frame()):
        assert "<table" in table._repr_html_()


def test_the_engine_as_a_context_manager_leaves_nothing_behind(engine):
    with sha.Engine() as eng:
        assert eng is engine
        eng.create_by_handle(CODE, 1)
        eng.set_real(sha.order_event(ACCOUNT, "jubsu", CODE, 1001, sha.BUY,
                                     5000, 37, 90002))
        assert eng.count_miche() == 1
    assert not engine.exists(CODE) and engine.count_miche() == 0
    engine.close()  # closing again is harmless
    assert engine.create_by_handle(CODE, 1), "and the engine serves on"
    engine.reset()


def test_the_library_version_when_the_library_cannot_tell(engine):
    assert sha.__version__ == sha._version.__version__
    if engine.lib.has("sha_version"):
        v = sha.library_version()
        assert v.text == sha.__version__, "the package is the library's"
        assert sha.versions().startswith(f"sha {sha.__version__} (package), "
                                         f"library {v.text}")
        return
    with pytest.raises(sha.MissingExportError) as e:
        sha.library_version()
    assert "older than the version export" in str(e.value)
    assert str(LIBRARY) in str(e.value) or engine.path in str(e.value)
    assert "library version unknown" in sha.versions()
    assert "(no version export)" in repr(engine)


def test_the_version_record_is_read_from_a_library_that_has_it(tmp_path):
    src = tmp_path / "v.c"
    src.write_text(
        "typedef struct { int major, minor, patch, capture_format; } V;\n"
        "static const V v = {1, 2, 3, 1};\n"
        "const V* sha_version(void) { return &v; }\n")
    so = tmp_path / "libv.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-o", str(so), str(src)],
                   check=True)
    lib = L.Library(str(so))
    assert V.read_version(lib) == (1, 2, 3, 1)
    assert str(V.read_version(lib)) == "1.2.3 (capture format 1)"
    assert ctypes.sizeof(sha.structs.SHA_VERSION_INFO) == 16


def test_a_module_reload_keeps_the_one_engine(engine):
    engine.reset()
    engine.create_by_handle(CODE, 1)
    engine.set_real(sha.order_event(ACCOUNT, "jubsu", CODE, 1001, sha.BUY,
                                    5000, 37, 90002))
    for name in ("sha.engine", "sha.replay", "sha.book", "sha"):
        importlib.reload(importlib.import_module(name))
    import sha.engine as reloaded
    again = reloaded.Engine()
    assert again is engine and isinstance(engine, reloaded.Engine)
    assert sha.Engine() is engine
    again.reset()  # sees the modules and orders made before the reload
    assert not engine.exists(CODE) and engine.count_miche() == 0


def test_raw_calls_keep_the_bookkeeping_in_step(fresh):
    fn = fresh.fn
    assert fn.sha_create_by_handle(CODE, 7) == 1
    assert fn.sha_create(CODE + 10, None) == 1
    assert fn.sha_io_create(CODE, 100, 7) == 1
    e = sha.order_event(ACCOUNT, "jubsu", CODE, 1001, sha.BUY, 5000, 37,
                        90002)
    fn.sha_set_real(ctypes.byref(e))
    fn.sha_set_miche(b"00099999999\0", 1, (sha.structs.SHA_MICHE_INFO * 1)(
        sha.open_order("00099999999", CODE + 10, 5, sha.SELL, 5010, 1,
                       90000)))
    assert fresh.count_miche() == 2
    assert {o.ord_no for o in fresh.own_orders()} == {1001, 5}
    fresh.reset()
    assert not fresh.exists(CODE) and not fresh.exists(CODE + 10)
    assert fresh.count_miche() == 0
    assert fresh.io_get(CODE, 100, 7) is None


def test_times_as_datetimes_and_own_orders_and_flows_as_frames(fresh,
                                                               session):
    cap, truth = session
    run = sha.replay(cap, truth=truth, engine=fresh, date="2027-01-04")
    frame = run.accuracy_frame()
    assert frame["datetime"].dtype.kind == "M"
    first = frame.iloc[0]
    assert first.datetime == pd.Timestamp("2027-01-04") + pd.Timedelta(
        seconds=int(first.seconds))
    assert (frame["datetime"].dt.strftime("%H%M%S").astype(int) ==
            frame["time"]).all()
    other_day = run.accuracy_frame(date="2027-01-05")
    assert (other_day["datetime"] - frame["datetime"]).eq(pd.Timedelta(days=1)).all()
    assert "datetime" not in sha.replay(cap, truth=truth,
                                  engine=fresh).accuracy_frame()
    assert sha.hhmmss_text(90959) == "09:09:59"
    assert sha.to_datetime(240105, "2027-01-04") == pd.Timestamp(
        "2027-01-05 00:01:05"), "past midnight runs into the next day"

    orders = fresh.own_orders_frame(date="2027-01-04")
    assert len(orders) == len(fresh.own_orders()) > 0
    assert list(orders.columns[:4]) == ["account", "ord_no", "code", "side"]
    assert orders["qty_ahead"].dtype == "Int64"
    assert orders["seq_datetime"].dtype.kind == "M"
    if fresh.has_queue_estimate:
        located = orders[orders.estimate.notna()]
        assert (located.estimate_low <= located.estimate).all()
        assert (located.estimate <= located.estimate_high).all()

    code = run.codes[0]
    assert fresh.io_create(code, 1, 9)
    for rec in sha.capture.records(cap):
        if rec.kind == sha.Kind.HOGA and rec.code == code:
            fresh.set_hoga(rec.struct())
    flows = fresh.flows_frame(code, 1, 9, date="2027-01-04")
    assert set(flows.kind) <= {"new", "cancel", "amend"} and len(flows) > 0
    assert flows["datetime"].dtype.kind == "M"
    assert len(flows[flows.kind == "new"]) == len(fresh.io_new(code, 1, 9))
    assert fresh.flows_frame(code, 1, 10) is None
