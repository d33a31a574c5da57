"""Every boundary record and every export, checked against include/sha.h:
the records by a C program compiled from the header that prints each
size and each field's offset and size, the exports by the header's
declarations and the built library's symbol table."""

import ctypes
import os
import re
import subprocess

import pytest

from conftest import LIBRARY, ROOT
from sha import library, structs as records

HEADER = ROOT / "include" / "sha.h"


def _source():
    text = HEADER.read_text()
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


def header_records():
    """{name: [field, ...]} of every typedef'd struct, fields in order."""
    out = {}
    for name, body in re.findall(r"typedef struct (\w+) \{(.*?)\} \1;",
                                 _source(), flags=re.S):
        fields = []
        for decl in body.split(";"):
            decl = decl.strip()
            if decl:
                fields.append(re.match(r".*?(\w+)\s*(\[\w+\])?$", decl,
                                       flags=re.S).group(1))
        out[name] = fields
    return out


# Fields the package knows by a newer header's name, and the name an older
# header gives the same bytes.
FORMER = {("SHA_QUEUE_ESTIMATE", "flags"): "reserved"}


def header_name(record, field, declared):
    """The header's name of a record's field (its former name where the
    header is older than the package)."""
    former = FORMER.get((record, field))
    if former and field not in declared[record] and former in \
            declared[record]:
        return former
    return field


def checked_records():
    """The package's records that the header declares: every one but the
    records of newer headers, which a test checks once the header has
    them."""
    declared = header_records()
    return {name: cls for name, cls in records.RECORDS.items()
            if name in declared or name not in records.NEWER}


def test_every_record_has_the_headers_fields_in_order():
    declared = header_records()
    assert set(checked_records()) == set(declared)
    for name, cls in checked_records().items():
        assert [header_name(name, f, declared) for f, _ in cls._fields_] \
            == declared[name], name
        assert issubclass(cls, ctypes.Structure)


def test_sizes_and_offsets_are_the_compiled_headers(tmp_path):
    lines = ['#include <stdio.h>', '#include <stddef.h>', '#include "sha.h"',
             "int main(void) {"]
    declared = header_records()
    for name, cls in checked_records().items():
        lines.append(f'  printf("{name} %zu\\n", sizeof({name}));')
        for field, _ in cls._fields_:
            c = header_name(name, field, declared)
            lines.append(
                f'  printf("{name}.{field} %zu %zu\\n", '
                f'offsetof({name}, {c}), sizeof((({name}*)0)->{c}));')
    lines += ["  return 0;", "}"]
    src = tmp_path / "layout_probe.c"
    src.write_text("\n".join(lines) + "\n")
    exe = tmp_path / "layout_probe"
    cc = os.environ.get("CC", "cc")
    subprocess.run([cc, "-std=c99", "-Wall", "-Werror", "-I",
                    str(ROOT / "include"), str(src), "-o", str(exe)],
                   check=True)
    printed = {}
    for line in subprocess.run([str(exe)], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        key, *vals = line.split()
        printed[key] = tuple(int(v) for v in vals)
    expected = {}
    for name, cls in checked_records().items():
        expected[name] = (ctypes.sizeof(cls),)
        for field, _ in cls._fields_:
            f = getattr(cls, field)
            expected[f"{name}.{field}"] = (f.offset, f.size)
    assert printed == expected


# ---- Exports ----------------------------------------------------------------

def _ctype(text):
    """The ctypes type of a C type in the header."""
    t = text.replace("const ", "").replace("struct ", "").replace(
        "SHA_CALLCONV", "").strip()
    stars = t.count("*")
    base = t.replace("*", "").strip()
    if base == "void" and stars == 0:
        return None
    if base == "char" and stars == 1:
        return ctypes.c_char_p
    simple = {"int": ctypes.c_int, "char": ctypes.c_char}
    typ = simple.get(base) or records.RECORDS[base]
    for _ in range(stars):
        typ = ctypes.POINTER(typ)
    return typ


def header_exports():
    out = []
    for ret, name, params in re.findall(
            r"SHA_EXPORT\s+([\w\s\*]+?)\s*\b(sha_\w+)\s*\(([^)]*)\);",
            _source()):
        args = []
        for p in params.split(","):
            p = p.strip()
            if p and p != "void":
                # Drop the parameter's name, keep its type.
                args.append(_ctype(re.sub(r"\w+$", "", p)))
        out.append((name, _ctype(ret), args))
    return out


def test_every_declared_export_has_its_signature():
    declared = header_exports()
    assert len(declared) > 50
    names = {e[0] for e in declared}
    # The table holds the header's exports in its order; the exports of
    # newer headers may be missing from an older one.
    have = [e for e in library.EXPORTS
            if e[0] in names or e[0] not in library.OPTIONAL]
    assert [e[0] for e in have] == [e[0] for e in declared]
    for (name, ret, args), (_, want_ret, want_args) in zip(have, declared):
        assert ret == want_ret, name
        assert args == want_args, name


def test_the_library_exports_exactly_the_declared_functions():
    nm = subprocess.run(["nm", "-D", "--defined-only", str(LIBRARY)],
                        check=True, capture_output=True, text=True).stdout
    exported = sorted(set(re.findall(r"\b(sha_\w+)$", nm, flags=re.M)))
    assert exported == sorted(e[0] for e in header_exports())
    assert library.Library(str(LIBRARY)).missing == []
    lib = library.Library(str(LIBRARY))
    for name in library.OPTIONAL:
        assert bool(getattr(lib.fn, name)) == (name in exported), name


def test_a_missing_export_is_named_when_called(tmp_path):
    lib = library.Library(str(LIBRARY))
    f = lib.optional("sha_no_such_export", ctypes.c_int, [])
    assert not f
    with pytest.raises(library.MissingExportError, match="sha_no_such_export"):
        f()
