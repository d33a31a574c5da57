"""The capture format in Python against the tools' reader and writer:
the same records, the same text byte for byte, the same faults at the
same offsets and lines."""

import pathlib
import re
import struct

import pytest

import sha
from conftest import run_tool
from sha import capture as C
from sha.capture import Kind, Record

ACCOUNT = C.account_bytes("00012345678")


def every_kind(engine):
    """One record of each kind, with reserved bytes, texts that need
    escaping, a real snapshot block and items."""
    code = 10000010
    engine.reset()
    engine.create_by_handle(code, 1)
    engine.set_hoga(sha.hoga_packet(code, 90000, asks=[(5010, 300)],
                                    bids=[(5000, 200), (4995, 80)]))
    block = bytes(engine.block(code))
    engine.reset()
    hoga = sha.hoga_packet(code, 90001, asks=[(5010, 300), (5020, -1)],
                           bids=[(5000, 237)], vol=12, gubun=-3)
    hoga.reserved1 = b"%="
    hoga.reserved3 = b"a b#\x7f"
    real = sha.order_event("0001234567", "hwakin", code, 1002, "sell", 5010,
                           5, 90002, order_gubun=3, org_ord_no=1001)
    real.extra_text = b"\xc0\xfa:@"
    odd = sha.order_event(ACCOUNT, b"\x01\x02", code, 1003, "buy", 5000, 1,
                          90003)
    orders = [sha.open_order(ACCOUNT, code, n, "buy", 5000, 10, 90000)
              for n in (1, 2)]
    orders[1].trace = 77
    events = [sha.flow_event(90004, "bid", 5000, 1, "cancel", 9),
              sha.flow_event(90005, "ask", 5010, 0, "execution over", 3)]
    fo = sha.fo_packet(41010000, 90006, price=36000, vol=4,
                       asks=[(36005, 1)], bids=[(36000, 2)])
    fo.hoga_time = 90006
    return [
        Record.of(Kind.CREATE, code),
        Record.of(Kind.CREATE_BLOCK, code, block),
        Record.of(Kind.CREATE_BY_HANDLE, code, 3),
        Record.of(Kind.DELETE, code),
        Record.of(Kind.DELETE_BY_HANDLE, code, 3),
        Record.of(Kind.DELETE_ALL_BY_HANDLE, 3),
        Record.of(Kind.CREATE_DUMMY, code), Record.of(Kind.SET, code, block),
        Record.of(Kind.HOGA, hoga),
        Record.of(Kind.SISE, sha.sise_packet(code, 90001, 5010, 12)),
        Record.of(Kind.FO_HOGA, fo), Record.of(Kind.FO_SISE, fo),
        Record.of(Kind.REAL, real), Record.of(Kind.ORDER, odd),
        Record.of(Kind.JUBSU, real),
        Record.of(Kind.MICHE, ACCOUNT, len(orders), *orders),
        Record.of(Kind.MICHE, ACCOUNT, 0),
        Record.of(Kind.CLEAR_MICHE, ACCOUNT),
        Record.of(Kind.IO_CREATE, code, 100, 2),
        Record.of(Kind.IO_DELETE, code, 100, 2),
        Record.of(Kind.IO_SET, code, 100, len(events), *events),
    ]


@pytest.fixture(scope="module")
def kinds(engine, tmp_path_factory):
    path = tmp_path_factory.mktemp("kinds") / "kinds.cap"
    recs = every_kind(engine)
    assert C.write(path, recs) == len(recs)
    return str(path), recs


def test_records_read_back_as_the_tool_counts_them(session, kinds):
    for path in (session[0], kinds[0]):
        recs = C.read(path)
        out = run_tool("sha-capture", "check", path).stdout.decode()
        assert out == f"{path}: {len(recs)} records, no fault\n"
        assert C.to_bytes(recs) == pathlib.Path(path).read_bytes()
    assert C.read(kinds[0]) == kinds[1]
    assert {r.kind for r in kinds[1]} == set(Kind)


def test_the_text_form_is_the_tools_byte_for_byte(session, kinds, tmp_path):
    for path in (session[0], kinds[0]):
        recs = C.read(path)
        mine = C.to_text_bytes(recs)
        assert mine == run_tool("sha-capture", "to-text", path).stdout
        text = tmp_path / "mine.txt"
        C.write_text(text, recs)
        assert C.read_text(text) == recs
        back = tmp_path / "back.cap"
        run_tool("sha-capture", "to-binary", text, back)
        assert back.read_bytes() == pathlib.Path(path).read_bytes()


def test_records_expose_their_instrument_and_contents(kinds):
    recs = {}
    for r in kinds[1]:
        recs.setdefault(r.kind, r)
    assert recs[Kind.HOGA].code == 10000010
    assert recs[Kind.REAL].code == 10000010
    assert recs[Kind.CLEAR_MICHE].code is None
    assert recs[Kind.HOGA].struct().hoga[0].medo_price == 5010
    assert recs[Kind.REAL].struct().ord_no == 1002
    assert [o.ord_no for o in recs[Kind.MICHE].items()] == [1, 2]
    assert recs[Kind.IO_SET].items()[1].event_tp == 3
    assert recs[Kind.HOGA].kind.is_packet
    assert not recs[Kind.REAL].kind.is_packet
    assert recs[Kind.REAL].to_text().startswith(
        b"real account=0001234567 gubun=@hwakin code=10000010 order_gubun=3")
    with pytest.raises(ValueError, match="wrong record length"):
        Record(Kind.SISE, b"\0" * 15)
    with pytest.raises(ValueError, match="at most 11 bytes"):
        C.account_bytes("000123456789")


def _damaged(whole):
    """(name, bytes): damaged captures of every fault the format names."""
    first = struct.unpack_from("<I", whole, 12)[0] + 16  # end of record 1
    head = whole[:first]

    def rec(kind, payload, length=None):
        n = len(payload) if length is None else length
        return struct.pack("<II", kind, n) + payload
    return [
        ("empty", b""),
        ("short header", whole[:5]),
        ("bad magic", b"XCAP" + whole[4:]),
        ("version", whole[:4] + struct.pack("<I", 2) + whole[8:]),
        ("truncated record header", head + b"\x0a\0\0"),
        ("unknown kind", head + rec(9, b"\0" * 4)),
        ("too large", head + rec(23, b"", C.MAX_PAYLOAD + 1)),
        ("truncated payload", head + rec(10, b"\0" * 100, 204)),
        ("wrong length", head + rec(11, b"\0" * 12)),
        ("short miche", head + rec(23, b"\0" * 10)),
        ("negative count", head + rec(23, ACCOUNT + struct.pack("<i", -1))),
        ("count disagrees", head + rec(32, struct.pack("<3i", 1, 1, 2)
                                       + b"\0" * 32)),
    ]


def test_damaged_captures_fail_where_the_tool_says(session, tmp_path):
    whole = pathlib.Path(session[0]).read_bytes()
    for name, data in _damaged(whole):
        path = tmp_path / "damaged.cap"
        path.write_bytes(data)
        err = run_tool("sha-capture", "check", path, check=False)
        assert err.returncode == 1, name
        m = re.fullmatch(rf"{re.escape(str(path))}: (.*) \((\d+) good "
                         r"records before it\)\n", err.stderr.decode())
        assert m, (name, err.stderr)
        got = []
        with pytest.raises(sha.CaptureError) as fault:
            for r in C.records(str(path)):
                got.append(r)
        assert str(fault.value) == f"{path}: {m.group(1)}", name
        assert len(got) == int(m.group(2)), name
        assert fault.value.offset == int(m.group(1).split(":")[0].split()[1])


@pytest.mark.parametrize("tail", [
    b"\0" * 4096,  # the room a killed recording held, untouched
    # an unfinished record: its payload and length written, its kind not
    struct.pack("<2I", 0, 16) + b"\x07" * 16 + b"\0" * 100,
    b"\0" * 4,
])
def test_a_cut_off_recording_reads_to_its_last_record(session, tail,
                                                       tmp_path):
    whole = pathlib.Path(session[0]).read_bytes()
    path = tmp_path / "killed.cap"
    path.write_bytes(whole + tail)
    assert len(C.read(str(path))) == len(C.read(session[0]))
    out = run_tool("sha-capture", "check", path)
    assert "no fault (a recording cut off at offset " + str(len(whole)) \
        in out.stdout.decode()


@pytest.mark.parametrize("text", [
    b"",
    b"sha-capture version=2\n",
    b"sha-capture version=1\ncreate code=1\nnonsense code=1\n",
    b"sha-capture version=1\n\n# a note\ncreate code=x\n",
    b"sha-capture version=1\ncreate code\n",
    b"sha-capture version=1\n+ code=1\n",
    b"sha-capture version=1\nhoga code=1 ask=1:2,3\n",
    b"sha-capture version=1\nset code=1\n+ at=181550 hex=000000\n",
    b"sha-capture version=1\nset code=1\n+ at=0 hex=0g\n",
    b"sha-capture version=1\nset code=1\n+ hex=00\n",
    b"sha-capture version=1\ncreate code=1\n+ code=2\n",
    b"sha-capture version=1\nmiche account=1\n+ code=1 bogus=2\n",
    b"sha-capture version=1\nreal account=%4\n",
    b"sha-capture version=1\nsise code=4294967296\n",
])
def test_text_faults_name_the_line_as_the_tool(text, tmp_path):
    path = tmp_path / "bad.txt"
    path.write_bytes(text)
    err = run_tool("sha-capture", "to-binary", path, tmp_path / "out.cap",
                   check=False)
    assert err.returncode == 1
    with pytest.raises(sha.CaptureError) as fault:
        C.read_text(str(path))
    assert f"{fault.value}\n" == err.stderr.decode()
