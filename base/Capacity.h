// Every fixed capacity of the engine, in one place.
#pragma once

namespace sha {

// Codes at or below this are refused at the boundary.
constexpr int kCodeFloor = 10000000;
constexpr bool IsRefusedCode(int code) { return code <= kCodeFloor; }

constexpr int kListSlots = 64000;  // slots of every TzList
// A list's first step of storage; each later step doubles it. Most lists
// of a module never hold more than a few slots.
constexpr int kListFirstStep = 8;
constexpr int kLevelCount = 30;    // price levels per instrument
constexpr int kDetailCount = 500;  // queue entries per level
constexpr int kQuoteLevels = 10;   // quote levels per side in a packet
constexpr int kStockLevels = 10;   // levels analysed for stocks
constexpr int kFoLevels = 5;       // levels analysed for futures/options
constexpr int kUpperHalf = 15;     // GetNewHoga: below this index shift down
constexpr int kIoItems = 100;      // records per flow list
constexpr int kIoFlows = 100;      // flows per price of a watch
constexpr int kQuoteBufferSlots = 50;   // pending-quote arrays
constexpr int kQuoteBufferUsable = 49;  // the last slot stays unused
constexpr int kAccountLen = 11;         // account texts are exactly 11 bytes
constexpr int kMicheAccountMax = 300;   // pointers per account listing
constexpr int kRemainArray = 20;        // records of the remaining-volume array
constexpr int kPowerItems = 22;         // items of SHA_POWER
constexpr int kPowerLevels = 10;        // prices per side a power query reads
constexpr int kLogMessageMax = 256;     // message buffer, terminator included

// The queue-position estimate.
constexpr int kLawShapesA = 7;  // Kumaraswamy a values of the law grid
constexpr int kLawShapesB = 9;  // b values
constexpr int kLawShapes = kLawShapesA * kLawShapesB;
constexpr int kLawTable = 128;        // points of each tabulated shape
constexpr int kSizeBookSlots = 64;    // order sizes counted per instrument
constexpr int kShadowParticles = 32;  // hypotheses of one order's queue
constexpr int kShadowEntries = 64;    // known orders on each side of it
constexpr int kShadowMatches = 16;    // same-size orders weighed per side
constexpr int kEstimateOrders = 4096;       // own orders estimated at once
constexpr int kEstimateInstruments = 4096;  // instruments with a law
constexpr int kCodeTextMax = 8;         // longest exchange code text
// Released link records: where a field holds the address (4-byte
// pointers), this many released records wait before their memory is freed
// (about 10 MB per kind); elsewhere a released slot waits behind this many
// others before its index is reused.
constexpr int kRetiredRecords = 65536;
constexpr int kQuarantinedSlots = 1024;

}  // namespace sha
