"""The former name of sha.structs, the boundary records as ctypes
structures. The name read too much like sha.capture.records, which reads
the records of a capture, so the ctypes module is sha.structs now; this
name stays for code written against it, and warns."""

import sys
import warnings

from . import structs

warnings.warn("sha.records is sha.structs now (the ctypes records); "
              "sha.capture.records reads the records of a capture",
              DeprecationWarning, stacklevel=2)
sys.modules[__name__] = structs
