"""The boundary records of include/sha.h as ctypes structures.

Every record here has the exact layout of its C declaration: the fields in
the same order, with the same widths, packed to 4 bytes as the header's
``#pragma pack(push, 4)`` packs them. The test suite compiles a C program
that prints each record's size and every field's offset and size from the
header and compares them with these classes, so the two cannot drift.

The three 4-byte pointer fields (``miche``, ``trace``, ``hoga_data``) are
plain 32-bit integers here: a 64-bit library stores a link identifier in
them that only the engine resolves (``Engine.linked_order`` and
``Engine.trace``), and a 32-bit library a real pointer of the same width.
"""

import ctypes
from ctypes import c_char, c_double, c_int16, c_int32, c_uint32

# Capacities of the records (the header's convention 7).
LEVELS = 30            # price levels per instrument
DETAILS = 500          # queue entries per level
QUOTE_LEVELS = 10      # quote levels per side in a packet
IO_ITEMS = 100         # records per flow list
IO_FLOWS = 100         # flows per price of a watch
POWER_ITEMS = 22       # [20] ask total, [21] bid total
ACCOUNT_LEN = 11       # account texts are exactly 11 bytes
MICHE_ACCOUNT_MAX = 300  # pointers one account listing writes
REMAIN_ARRAY = 20      # records of the remaining-volume array
HANDLE_LIST_MAX = 64000  # registrations the registry holds
MICHE_LIST_MAX = 64000  # open orders the registry holds
CODE_FLOOR = 10000000  # codes at or below this are refused

# A 4-byte pointer field (convention 6 of the header).
Ptr32 = c_uint32


class _Record(ctypes.Structure):
    _pack_ = 4

    def __repr__(self):
        parts = []
        for name, _ in self._fields_:
            value = getattr(self, name)
            if isinstance(value, (bytes, int, float)):
                parts.append(f"{name}={value!r}")
        return f"{type(self).__name__}({', '.join(parts)})"


# ---- Market-data packets ----------------------------------------------------

class _sha_hoga_item(_Record):
    _fields_ = [
        ("medo_price", c_int32),  # ask price
        ("mesu_price", c_int32),  # bid price
        ("medo_qty", c_int32),
        ("mesu_qty", c_int32),
    ]


class _sha_packet(_Record):
    _fields_ = [
        ("code", c_int32),
        ("time", c_int32),
        ("gubun", c_int16),
        ("reserved1", c_char * 2),
        ("price", c_int32),
        ("vol", c_int32),
        ("hoga", _sha_hoga_item * 10),
        ("reserved2", c_int32),
        ("hoga_time", c_int32),
        ("h_vol", c_int32),
        ("vol_gap", c_int32),
        ("reserved3", c_char * 32),
    ]


class _sha_hoga_packet(_Record):
    _fields_ = [
        ("code", c_int32),
        ("time", c_int32),
        ("gubun", c_int16),
        ("reserved1", c_char * 2),
        ("hoga", _sha_hoga_item * 10),
        ("hoga_time", c_int32),
        ("reserved2", c_char * 8),
        ("vol", c_int32),
        ("reserved3", c_char * 16),
    ]


class _sha_sise_packet(_Record):
    _fields_ = [
        ("code", c_int32),
        ("time", c_int32),
        ("price", c_int32),
        ("vol", c_int32),
    ]


class _sha_fo_hoga_packet(_Record):
    _fields_ = [
        ("code", c_int32),
        ("time", c_int32),
        ("reserved1", c_char * 4),
        ("price", c_int32),
        ("vol", c_int32),
        ("hoga", _sha_hoga_item * 10),
        ("hoga_time", c_int32),
    ]


# ---- Snapshot block ---------------------------------------------------------

class _sha_detail(_Record):
    _fields_ = [
        ("qty", c_int32),
        ("miche", Ptr32),  # own order located here, 0 if none
        ("time", c_int32),
    ]


class _sha_index(_Record):
    _fields_ = [
        ("price", c_int32),
        ("detail", _sha_detail * DETAILS),
        ("detail_cnt", c_int32),
        ("total_qty", c_int32),
        ("che_qty", c_int32),
        ("cancel_qty", c_int32),
        ("new_qty", c_int32),
        ("hoga_tp", c_int32),
        ("lump_flag", c_int32),
        ("lump_qty", c_int32),
        ("changed", c_int16),
        ("che_over", c_int16),
        ("hoga_qty", c_int32),
    ]


class _sha_data(_Record):
    _fields_ = [
        ("last", _sha_packet),
        ("code", c_int32),
        ("index", _sha_index * LEVELS),
    ]


# ---- Own orders -------------------------------------------------------------

class SHA_REAL_INFO(_Record):
    _fields_ = [
        ("account", c_char * 11),
        ("reserved1", c_char * 6),
        ("gubun", c_char * 7),
        ("code", c_int32),
        ("order_gubun", c_int32),
        ("org_ord_no", c_int32),
        ("ord_no", c_int32),
        ("buy_sell_tp", c_char * 8),
        ("price", c_int32),
        ("order_qty", c_int32),
        ("reserved2", c_char * 4),
        ("che_qty", c_int32),
        ("che_remn_qty", c_int32),
        ("reserved3", c_char * 8),
        ("jj_qty", c_int32),
        ("extra_text", c_char * 8),
        ("rcv_time", c_int32),
    ]


class TLumenCancelInfo(_Record):
    _fields_ = [
        ("code", c_int32),
        ("price", c_int32),
        ("account", c_char * 11),
        ("reserved", c_char * 9),
        ("ord_no", c_int32),
        ("order_qty", c_int32),
        ("req_qty", c_int32),
        ("seq_time", c_int32),
        ("presume_time", c_int32),
        ("capture_time", c_int32),
    ]


class SHA_TRACE_INFO(_Record):
    _fields_ = [
        ("track_state", c_int32),
        ("pos_kind", c_int32),
        ("seq_time", c_int32),
        ("presume_time", c_int32),
        ("capture_time", c_int32),
        ("hoga_data", Ptr32),
        ("reserved", c_char * 20),
    ]


class SHA_MICHE_INFO(_Record):
    _fields_ = [
        ("account", c_char * 11),
        ("reserved", c_char * 9),
        ("code", c_int32),
        ("org_ord_no", c_int32),
        ("ord_no", c_int32),
        ("order_gubun", c_int32),
        ("buy_sell_tp", c_char * 8),
        ("price", c_int32),
        ("order_qty", c_int32),
        ("che_remn_qty", c_int32),
        ("extra_text", c_char * 8),
        ("rcv_time", c_int32),
        ("inspect_time", c_int32),
        ("last_che_time", c_int32),
        ("trace", Ptr32),
    ]


class SHA_REMAIN_ORDER_VOL(_Record):
    _fields_ = [
        ("price", c_int32),
        ("remain_vol", c_int32),  # -1: not linked here, or negative
        ("remain_cnt", c_int32),  # -1: not linked here
    ]


# ---- Flow watches -----------------------------------------------------------

class SHA_IO_ITEM(_Record):
    _fields_ = [
        ("time", c_int32),
        ("io_tp", c_int32),
        ("price", c_int32),
        ("level", c_int32),
        ("qty", c_int32),
        ("seq", c_int32),
    ]


class SHA_IO_LIST(_Record):
    _fields_ = [
        ("code", c_int32),
        ("filter", c_int32),
        ("item_cnt", c_int32),
        ("io_item", SHA_IO_ITEM * IO_ITEMS),  # [0] newest
    ]


class SHA_IO_JJ_ITEM(_Record):
    _fields_ = [
        ("time", c_int32),
        ("io_tp", c_int32),
        ("from_price", c_int32),
        ("from_level", c_int32),
        ("to_price", c_int32),
        ("to_level", c_int32),
        ("qty", c_int32),
        ("seq", c_int32),
    ]


class SHA_IO_JJ_LIST(_Record):
    _fields_ = [
        ("code", c_int32),
        ("filter", c_int32),
        ("item_cnt", c_int32),
        ("io_item", SHA_IO_JJ_ITEM * IO_ITEMS),
    ]


class SHA_IO_FLOW(_Record):
    _fields_ = [
        ("io_tp", c_int32),
        ("time", c_int32),
        ("qty", c_int32),  # positive new, negative cancelled or executed
        ("seq", c_int32),
    ]


class SHA_IO_PRICE(_Record):
    _fields_ = [
        ("code", c_int32),
        ("price", c_int32),
        ("filter", c_int32),
        ("flow_cnt", c_int32),
        ("flow", SHA_IO_FLOW * IO_FLOWS),
    ]


class SHA_IO(_Record):
    _fields_ = [
        ("code", c_int32),
        ("filter", c_int32),
        ("io_new", SHA_IO_LIST),
        ("io_cancel", SHA_IO_LIST),
        ("io_jj", SHA_IO_JJ_LIST),
        ("io_price", SHA_IO_PRICE * LEVELS),
    ]


class SHA_EVENT(_Record):
    _fields_ = [
        ("reserved1", c_int32),
        ("time", c_int32),
        ("reserved2", c_int32),
        ("reserved3", c_int32),
        ("hoga_tp", c_int32),
        ("price", c_int32),
        ("level", c_int16),
        ("event_tp", c_int16),  # 0 new, 1 cancel, 2 execution, 3 over
        ("qty", c_int32),
    ]


class SHA_IO_POWER(_Record):
    _fields_ = [
        ("reserved1", c_int32),
        ("min_qty", c_int32),    # input
        ("level_cnt", c_int32),  # input: 0 means 10; above 10 is 10
        ("reserved2", c_int32),
        ("medo_sum", c_int32),
        ("reserved3", c_int32),
        ("mesu_sum", c_int32),
        ("reserved4", c_int32),
        ("ratio", c_double),
    ]


# ---- Power ------------------------------------------------------------------

class SHA_POWER_ITEM(_Record):
    _fields_ = [
        ("price", c_int32),
        ("hoga_tp", c_int32),
        ("hoga_qty", c_int32),
        ("power", c_int32),
        ("percent", c_double),
    ]


class SHA_POWER(_Record):
    _fields_ = [
        ("code", c_int32),
        ("filter", c_int32),
        ("power_item", SHA_POWER_ITEM * POWER_ITEMS),
    ]


class SHA_DIST_ITEM(_Record):
    _fields_ = [
        ("medo_vol", c_int32),
        ("medo_cnt", c_int32),
        ("medo_pct", c_int32),
        ("mesu_vol", c_int32),
        ("mesu_cnt", c_int32),
        ("mesu_pct", c_int32),
    ]


class SHA_QUEUE_ESTIMATE(_Record):
    _fields_ = [
        ("size", c_int32),
        ("located", c_int32),
        ("price", c_int32),
        ("remain_qty", c_int32),
        ("seed_ahead", c_int32),
        ("seed_orders", c_int32),
        ("ahead", c_double),
        ("ahead_low", c_double),
        ("ahead_high", c_double),
        ("ahead_mean", c_double),
        ("orders_ahead", c_double),
        ("back_share", c_double),
        ("evidence", c_int32),
        ("flags", c_int32),  # SHA_QUEUE_ESTIMATE_* bits; 0 before them
    ]


class SHA_VERSION_INFO(_Record):
    _fields_ = [
        ("major", c_int32),
        ("minor", c_int32),
        ("patch", c_int32),
        ("capture_format", c_int32),
    ]


# The queue estimate's flags: the record's last field (reserved, and 0,
# in libraries before the flags), and its bits.
ESTIMATE_FLAGS_FIELD = "flags"
SHA_QUEUE_ESTIMATE_IN_LUMP = 0x1  # presumed inside a lump
QUEUE_IN_LUMP = SHA_QUEUE_ESTIMATE_IN_LUMP

# Records of newer headers than some libraries the package loads: read
# only when the library has the export that returns them.
NEWER = {"SHA_VERSION_INFO": SHA_VERSION_INFO}

# Every boundary record of the header, by its C name.
RECORDS = {
    cls.__name__: cls
    for cls in (
        _sha_hoga_item, _sha_packet, _sha_hoga_packet, _sha_sise_packet,
        _sha_fo_hoga_packet, _sha_detail, _sha_index, _sha_data,
        SHA_REAL_INFO, TLumenCancelInfo, SHA_TRACE_INFO, SHA_MICHE_INFO,
        SHA_REMAIN_ORDER_VOL, SHA_IO_ITEM, SHA_IO_LIST, SHA_IO_JJ_ITEM,
        SHA_IO_JJ_LIST, SHA_IO_FLOW, SHA_IO_PRICE, SHA_IO, SHA_EVENT,
        SHA_IO_POWER, SHA_POWER_ITEM, SHA_POWER, SHA_DIST_ITEM,
        SHA_QUEUE_ESTIMATE, SHA_VERSION_INFO,
    )
}
