"""How calls take their arguments: any integer through operator.index
(numpy's too), every number range-checked against its C field, accounts
as text, and one exception family whose members are also TypeError or
ValueError."""

import ctypes

import numpy as np
import pandas as pd
import pytest

import sha
from sha import structs as R

CODE = 10000010
ACCOUNT = "00012345678"


def test_numpy_and_pandas_integers_are_integers(fresh):
    eng = fresh
    frame = pd.DataFrame({"code": [CODE], "handle": [1], "price": [5000],
                          "ord_no": [1001]})
    row = frame.iloc[0]
    assert isinstance(row.code, np.int64)
    assert eng.create_by_handle(row.code, np.int32(row.handle))
    eng.set_real(sha.order_event(ACCOUNT, "jubsu", row.code, row.ord_no,
                                 sha.BUY, row.price, np.int16(37), 90002))
    eng.set_hoga(sha.hoga_packet(np.int64(CODE), np.int64(90002),
                                 asks=[(np.int64(5010), np.int64(300))],
                                 bids=[(row.price, np.uint16(237))]))
    book = eng.book(np.int64(CODE))
    assert book is not None and book.code == CODE
    assert type(book.code) is int, "what comes back is a plain int"
    assert eng.level(row.code, row.price).total == 237
    assert eng.own_order(ACCOUNT, row.ord_no).price == 5000
    assert eng.exists(np.uint32(CODE))
    assert eng.remain_order_vol_by_orderno(ACCOUNT, np.int64(1001)).qty == 0


# (call, error type, text in the message): every argument range-checked
# before ctypes would keep its low bits.
@pytest.mark.parametrize("call, error, text", [
    (lambda: sha.hoga_packet(2**40, 90000), sha.ShaValueError,
     "code 1099511627776 does not fit a 32-bit int"),
    (lambda: sha.hoga_packet(CODE, 2**31), sha.ShaValueError, "time"),
    (lambda: sha.hoga_packet(CODE, 1, gubun=2**15), sha.ShaValueError,
     "gubun 32768 does not fit a 16-bit int"),
    (lambda: sha.hoga_packet(CODE, 1, asks=[(2**32, 1)]), sha.ShaValueError,
     "asks[0] price"),
    (lambda: sha.hoga_packet(CODE, 1, bids=[(5000, -2**31 - 1)]),
     sha.ShaValueError, "bids[0] quantity"),
    (lambda: sha.hoga_packet(CODE, 1, bids=[(5000,)]), sha.ShaValueError,
     "(price, quantity) pair"),
    (lambda: sha.sise_packet(CODE, 1, 5000, 2**31), sha.ShaValueError,
     "vol"),
    (lambda: sha.fo_packet(2**33, 1), sha.ShaValueError, "code"),
    (lambda: sha.flow_event(1, "ask", 5000, 2**15, "new", 1),
     sha.ShaValueError, "level"),
    (lambda: sha.order_event(ACCOUNT, "jubsu", CODE, 2**31, "buy", 1, 1, 1),
     sha.ShaValueError, "ord_no"),
    (lambda: sha.open_order(ACCOUNT, CODE, 1, "buy", 1, 2**35, 1),
     sha.ShaValueError, "qty"),
    (lambda: sha.hoga_packet(10000010.0, 1), sha.ShaTypeError,
     "must be an integer, not float"),
    (lambda: sha.hoga_packet(True, 1), sha.ShaTypeError, "not bool"),
    (lambda: sha.hoga_packet("10000010", 1), sha.ShaTypeError, "not str"),
    (lambda: sha.order_event(ACCOUNT, b"12345678", CODE, 1, "buy", 1, 1, 1),
     sha.ShaValueError, "at most 7 bytes"),
    (lambda: sha.Record.of(sha.Kind.CREATE, 2**32), sha.ShaValueError,
     "part 0"),
])
def test_builders_refuse_what_does_not_fit(call, error, text):
    with pytest.raises(error) as e:
        call()
    assert text in str(e.value)


@pytest.mark.parametrize("account, error, text", [
    (12345678901, sha.ShaTypeError, "'12345678901'"),
    (12345678, sha.ShaTypeError, "'00012345678'"),
    (np.int64(12345678), sha.ShaTypeError, "f'{account:011d}'"),
    (123456789012, sha.ShaTypeError, "more than 11 digits"),
    ("000123456789", sha.ShaValueError, "at most 11 bytes, not 12"),
    ("계좌", sha.ShaValueError, "ASCII"),
    (3.5, sha.ShaTypeError, "str or bytes, not float"),
])
def test_accounts_are_text_and_a_number_says_how_it_converts(
        fresh, account, error, text):
    # Each call refuses at once: no 12 GB of zero bytes for a number.
    for call in (lambda: sha.order_event(account, "jubsu", CODE, 1, "buy",
                                         5000, 1, 90000),
                 lambda: sha.open_order(account, CODE, 1, "buy", 5000, 1,
                                        90000),
                 lambda: fresh.miche(account, 1),
                 lambda: fresh.own_orders(account)):
        with pytest.raises(error) as e:
            call()
        assert text in str(e.value)
    if isinstance(account, int):
        assert "read the column as text" in str(e.value).lower()
        assert "dtype={'account': str}" in str(e.value)


def test_an_account_read_as_text_from_csv_works(fresh, tmp_path):
    path = tmp_path / "orders.csv"
    path.write_text("account,code,ord_no,price,qty\n"
                    "00012345678,10000010,1001,5000,37\n")
    orders = pd.read_csv(path, dtype={"account": str})
    o = orders.iloc[0]
    fresh.create_by_handle(o.code, 1)
    fresh.set_miche(o.account, [sha.open_order(o.account, o.code, o.ord_no,
                                               sha.BUY, o.price, o.qty,
                                               90000)])
    assert [m.ord_no for m in fresh.miche_account(o.account)] == [1001]
    # The same number read as an integer is refused, with the way out.
    as_int = pd.read_csv(path).iloc[0].account
    with pytest.raises(TypeError, match="'00012345678'"):
        fresh.set_miche(as_int, [])


def test_an_open_order_list_beyond_the_registry_is_refused(fresh):
    order = sha.open_order(ACCOUNT, CODE, 1, sha.BUY, 5000, 1, 90000)
    with pytest.raises(sha.RefusedError, match="at most 64,000"):
        fresh.set_miche(ACCOUNT, [order] * (R.MICHE_LIST_MAX + 1))
    assert fresh.count_miche() == 0, "nothing went in"


@pytest.mark.parametrize("call, builtin", [
    (lambda e: e.create(2**40), ValueError),
    (lambda e: e.level("10000010", 5000), TypeError),
    (lambda e: e.set_hoga(None), TypeError),
    (lambda e: e.max_bold(CODE, 1, "up"), ValueError),
    (lambda e: e.set_block(CODE, b"\0" * 10), ValueError),
    (lambda e: e.create(5), ValueError),
    (lambda e: e.code_conv(None, "1"), TypeError),
    (lambda e: sha.replay(b"not a capture at all", engine=e), ValueError),
    (lambda e: sha.replay([], engine=e, every=5), TypeError),
    (lambda e: sha.order_event(ACCOUNT, "sold", CODE, 1, "buy", 1, 1, 1),
     ValueError),
    (lambda e: sha.flow_event(1, "up", 1, 1, "new", 1), ValueError),
    (lambda e: sha.capture.Writer(b""), TypeError),
    (lambda e: sha.Record(sha.Kind.SISE, b"\0" * 15), ValueError),
])
def test_every_error_is_a_sha_error_and_its_builtin(fresh, call, builtin):
    with pytest.raises(sha.ShaError) as e:
        call(fresh)
    assert isinstance(e.value, builtin), type(e.value).__mro__


def test_the_ctypes_records_are_sha_structs(recwarn):
    import importlib
    import warnings
    assert sha.structs.SHA_MICHE_INFO is R.SHA_MICHE_INFO
    assert ctypes.sizeof(sha.structs.SHA_QUEUE_ESTIMATE) == 80
    assert callable(sha.capture.records) and callable(sha.read_capture)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        import sys
        sys.modules.pop("sha.records", None)
        old = importlib.import_module("sha.records")
    assert old is sha.structs, "the old name is the same module"
    assert any(issubclass(w.category, DeprecationWarning) and
               "sha.structs" in str(w.message) for w in caught)
