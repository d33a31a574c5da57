// The quantities the book and the own orders speak of, named. Each is the
// 32-bit integer of the host's records (no layout changes); the names say
// what a parameter holds.
#pragma once

namespace sha {

using Price = int;   // a price as the packets carry it
using Qty = int;     // a number of shares or contracts
using Hhmmss = int;  // a time of day written as HHMMSS
using Code = int;    // an instrument code (above kCodeFloor)

}  // namespace sha
