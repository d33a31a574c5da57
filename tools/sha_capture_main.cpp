// Converts captures between the binary and the text form, checks them,
// splits them by instrument, and names the calls in them that a host should
// not have made.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "capture/CaptureSplit.h"
#include "capture/CaptureText.h"
#include "capture/LobsterImport.h"
#include "formats/FlowStats.h"
#include "formats/HostLint.h"
#include "formats/LobsterFormat.h"
#include "formats/OptionValues.h"

namespace {

// Returns 2, so that a wrong command line differs from a failure or a finding, which give 1.
// Callers pass the value straight on as their exit status.
int Usage() {
  std::fprintf(stderr,
               "usage: sha-capture to-text CAPTURE [TEXT]\n"
               "       sha-capture to-binary TEXT CAPTURE\n"
               "       sha-capture check CAPTURE\n"
               "       sha-capture split --by-instrument CAPTURE OUTDIR "
               "[--truth TRUTH]\n"
               "       sha-capture lint CAPTURE\n"
               "       sha-capture from-lobster MESSAGES [--orderbook BOOK] "
               "[--depth N] [options] CAPTURE TRUTH\n"
               "  --code N             instrument code of the capture (%d)\n"
               "  --hidden drop|trade  whether hidden and cross executions "
               "print as trades (drop)\n"
               "  --beyond-depth keep|drop  whether others' orders beyond "
               "the depth are kept (drop)\n"
               "  --own-every N        every Nth eligible new order plays an "
               "own order (10; 0 none)\n"
               "  --own-levels LO-HI   ranks of its side a new order may "
               "join at to be eligible (1-10)\n"
               "  --own-max N          own orders open at once (10)\n"
               "  --own-from HHMMSS    only orders from this time on are "
               "eligible (all)\n"
               "  --own-ids FILE       lines \"ID ORD_NO\": exactly these "
               "orders play own orders\n"
               "  --stats FILE         the flow's statistics on the rebuilt "
               "book\n",
               static_cast<int>(shacap::kLobsterCode));
  return 2;
}

// Exit status 0 when no call looks wrong, 1 when some does or the capture
// has a fault (the calls before the fault are still linted).
int Lint(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    std::perror(path);
    return 1;
  }
  shacap::Reader reader(in);
  shacap::HostLint lint;
  shacap::Record r;
  uint64_t n = 0;
  while (reader.Next(&r)) {
    ++n;
    lint.Check(r);
  }
  std::fclose(in);
  // Finish comes after the last record, and the findings are printed before the reader's error is
  // looked at, so a faulty capture still shows what was found in its good part.
  const std::vector<shacap::LintFinding> findings = lint.Finish();
  const std::string prefix = std::string(path) + ": ";
  std::fputs(shacap::RenderLint(findings, lint, prefix).c_str(), stdout);
  if (lint.total() == 0) {
    std::printf("%s%llu records, no call to look at\n", prefix.c_str(),
                static_cast<unsigned long long>(n));
  } else {
    std::printf("%s%llu records, %llu calls to look at\n", prefix.c_str(),
                static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(lint.total()));
  }
  if (!reader.error().empty()) {
    std::fprintf(stderr, "%s: %s (%llu good records before it)\n", path,
                 reader.error().c_str(), static_cast<unsigned long long>(n));
    return 1;
  }
  return lint.total() == 0 ? 0 : 1;
}

// split --by-instrument CAPTURE OUTDIR [--truth TRUTH]
int Split(int argc, char** argv) {
  std::string capture, out_dir, truth;
  bool by_instrument = false;
  // Starts at 2, past the program and command names. Names without a dash fill the capture and
  // then the directory, and options may stand anywhere between them.
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--by-instrument") {
      by_instrument = true;
    } else if (a == "--truth" && i + 1 < argc) {
      truth = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (capture.empty()) {
      capture = a;
    } else if (out_dir.empty()) {
      out_dir = a;
    } else {
      return Usage();
    }
  }
  // Instruments are the one way of splitting there is; the option names
  // it so that others can come.
  if (!by_instrument || capture.empty() || out_dir.empty()) return Usage();
  // A directory that already exists is fine. Only the last component is created, so its parent
  // must exist.
  if (mkdir(out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::perror(out_dir.c_str());
    return 1;
  }
  shacap::SplitResult r = shacap::SplitByInstrument(capture, truth, out_dir);
  // The parts are listed before the error is checked, so those reported by a split that failed
  // midway are still shown.
  for (const shacap::SplitPart& p : r.parts) {
    std::printf("%s: %llu records (%llu packets)", p.capture.c_str(),
                static_cast<unsigned long long>(p.records),
                static_cast<unsigned long long>(p.packets));
    if (!p.truth.empty()) {
      std::printf(", %s: %llu rows", p.truth.c_str(),
                  static_cast<unsigned long long>(p.truth_rows));
    }
    std::printf("\n");
  }
  if (!r.error.empty()) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
  }
  return 0;
}

// Reads pairs into the map. A repeated ID keeps its last number, and an empty file is accepted as
// no pairs. On failure the map may already hold the pairs read so far.
bool ReadOwnIds(const char* path, std::map<int64_t, int32_t>* out) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    std::perror(path);
    return false;
  }
  long long id = 0;
  int ord_no = 0;
  int n = 0;
  // fscanf gives 2 for a pair and EOF at a clean end. A stray word gives 0 and a lone last number
  // gives 1; both stop the loop and fail the test below. Any white space separates numbers, so
  // line breaks are not enforced.
  while ((n = std::fscanf(f, "%lld %d", &id, &ord_no)) == 2)
    (*out)[static_cast<int64_t>(id)] = ord_no;
  const bool ok = n == EOF && !std::ferror(f);
  std::fclose(f);
  if (!ok) std::fprintf(stderr, "%s: expected lines \"ID ORD_NO\"\n", path);
  return ok;
}

// from-lobster MESSAGES [--orderbook BOOK] [--depth N] ... CAPTURE TRUTH
int FromLobster(int argc, char** argv) {
  shacap::LobsterOptions o;
  std::string messages, book, capture, truth, stats;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // An option at the very end has no value, matches none of its branches and so falls to the one
    // for unknown options, which prints the usage.
    const bool has_value = i + 1 < argc;
    if (a == "--orderbook" && has_value) {
      book = argv[++i];
    } else if (a == "--depth" && has_value) {
      o.depth = shacap::IntOption(a, argv[++i]);
      // 0 is refused when typed, because below it stands for a depth that was not given.
      if (o.depth < 1) return Usage();
    } else if (a == "--code" && has_value) {
      o.code = shacap::IntOption(a, argv[++i]);
      if (o.code <= 10000000) return Usage();
    } else if (a == "--hidden" && has_value) {
      std::string v = argv[++i];
      if (v != "drop" && v != "trade") return Usage();
      o.hidden_trades = v == "trade";
    } else if (a == "--beyond-depth" && has_value) {
      std::string v = argv[++i];
      if (v != "keep" && v != "drop") return Usage();
      o.drop_beyond_depth = v == "drop";
    } else if (a == "--own-every" && has_value) {
      o.own_every = shacap::IntOption(a, argv[++i]);
      if (o.own_every < 0) return Usage();
    } else if (a == "--own-levels" && has_value) {
      // LO-HI, whole: nothing before, between or after the two numbers.
      const char* v = argv[++i];
      // Splits at the first dash: "1-10" gives 1 and 10. "5-3" is refused because HI lies below
      // LO.
      const char* dash = std::strchr(v, '-');
      long long lo = 0, hi = 0;
      if (dash == nullptr ||
          !shacap::ParseWhole(std::string(v, dash).c_str(), 1, INT32_MAX,
                              &lo) ||
          !shacap::ParseWhole(dash + 1, 1, INT32_MAX, &hi) || hi < lo) {
        shacap::BadValue(a, v, "levels LO-HI, LO at least 1, HI not below it");
      }
      o.own_level_lo = static_cast<int>(lo);
      o.own_level_hi = static_cast<int>(hi);
    } else if (a == "--own-from" && has_value) {
      o.own_from = shacap::IntOption(a, argv[++i]);
      if (o.own_from < 0) return Usage();
    } else if (a == "--own-max" && has_value) {
      o.own_max = shacap::IntOption(a, argv[++i]);
      if (o.own_max < 0) return Usage();
    } else if (a == "--own-ids" && has_value) {
      // ReadOwnIds has already printed the reason, so only the status is returned.
      if (!ReadOwnIds(argv[++i], &o.own_ids)) return 1;
      // A flag of its own, so that an empty ID file still differs from the option not being given.
      o.own_from_ids = true;
    } else if (a == "--stats" && has_value) {
      stats = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (messages.empty()) {
      messages = a;
    } else if (capture.empty()) {
      capture = a;
    } else if (truth.empty()) {
      truth = a;
    } else {
      return Usage();
    }
  }
  if (messages.empty() || capture.empty() || truth.empty()) return Usage();
  // A depth given on the command line wins; only without one is it taken from the name of the
  // message file.
  if (o.depth == 0) o.depth = shafmt::LobsterDepthFromName(messages);
  // The inputs are opened before the outputs, because opening with "wb" empties an existing file.
  // A mistyped input thus leaves earlier results alone.
  std::FILE* in = std::fopen(messages.c_str(), "rb");
  if (!in) {
    std::perror(messages.c_str());
    return 1;
  }
  std::FILE* bin = nullptr;
  // The book is optional: bin stays null without one, and a book that was named but cannot be
  // opened is an error.
  if (!book.empty() && !(bin = std::fopen(book.c_str(), "rb"))) {
    std::perror(book.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(capture.c_str(), "wb");
  if (!out) {
    std::perror(capture.c_str());
    return 1;
  }
  std::FILE* tout = std::fopen(truth.c_str(), "wb");
  if (!tout) {
    std::perror(truth.c_str());
    return 1;
  }
  shacap::Writer writer(out);
  shasim::TruthSink sink(tout);
  shafmt::FlowStats flow;
  shacap::LobsterSummary s;
  std::string error;
  // The flow statistics are passed only when a file for them was named; null stands for none
  // wanted.
  const bool imported = shacap::ImportLobster(
      in, bin, o, &writer, &sink, stats.empty() ? nullptr : &flow, &s, &error);
  std::fclose(in);
  if (bin) std::fclose(bin);
  // ferror is asked before fclose, since the stream may not be used afterwards. fclose writes out
  // what is still buffered and can itself fail, as on a full disk. It stands left of the && so
  // that it runs even when ok is already false.
  bool ok = !std::ferror(out);
  ok = std::fclose(out) == 0 && ok;
  ok = !std::ferror(tout) && ok;
  ok = std::fclose(tout) == 0 && ok;
  // The import's own message comes first because it says more than a failed write would.
  if (!imported) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!stats.empty() && !flow.WriteFile(stats)) return 1;
  if (!ok) {
    std::fprintf(stderr, "write failed\n");
    return 1;
  }
  std::printf(
      "%llu messages: %llu records (%llu packets), %llu own orders (%llu "
      "given up beyond the depth), %llu truth rows; %llu events on unknown "
      "ids, %llu shares never seen; %llu stale orders crossed out (%llu "
      "own, given up)\n",
      static_cast<unsigned long long>(s.messages),
      static_cast<unsigned long long>(s.records),
      static_cast<unsigned long long>(s.packets),
      static_cast<unsigned long long>(s.own_orders),
      static_cast<unsigned long long>(s.own_left_depth),
      static_cast<unsigned long long>(s.truth_rows),
      static_cast<unsigned long long>(s.unknown_events),
      static_cast<unsigned long long>(s.unseen_qty),
      static_cast<unsigned long long>(s.stale_crossed),
      static_cast<unsigned long long>(s.own_crossed));
  // The place of the first difference is added only if the summary holds one; otherwise both
  // strings are empty and the line reads on.
  if (bin) {
    std::printf(
        "orderbook: %llu rows, %llu differ inside the window%s%s; "
        "%llu prices brought to the rows\n",
        static_cast<unsigned long long>(s.book_rows),
        static_cast<unsigned long long>(s.book_rows_differing),
        s.first_difference.empty() ? "" : ", first at ",
        s.first_difference.c_str(),
        static_cast<unsigned long long>(s.book_levels_adjusted));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command needs at least one argument after its name, so argv[2] exists from here on.
  if (argc < 3) return Usage();
  std::string cmd = argv[1];
  // lint with more arguments matches nothing below and ends at the usage text.
  if (cmd == "lint" && argc == 3) return Lint(argv[2]);
  if (cmd == "split") return Split(argc, argv);
  if (cmd == "from-lobster") return FromLobster(argc, argv);
  // Both commands read the whole capture through the same loop. For check, out stays null, so
  // records are only read and counted.
  if (cmd == "to-text" || cmd == "check") {
    if ((cmd == "check" && argc != 3) || argc > 4) return Usage();
    std::FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
      std::perror(argv[2]);
      return 1;
    }
    shacap::Reader reader(in);
    std::FILE* out = nullptr;
    if (cmd == "to-text") {
      // Without a TEXT argument the output goes to stdout. Only fopen can give null here, so
      // argv[3] exists when it is named in the error.
      out = argc > 3 ? std::fopen(argv[3], "wb") : stdout;
      if (!out) {
        std::perror(argv[3]);
        return 1;
      }
      std::fputs(shacap::TextHeader().c_str(), out);
    }
    shacap::Record r;
    uint64_t n = 0;
    while (reader.Next(&r)) {
      ++n;
      if (out) std::fputs(shacap::ToText(r).c_str(), out);
    }
    // Flushing brings out a write error still hidden in the buffer. stdout is flushed but not
    // closed; a file of our own is closed as well, and that result counts too.
    bool written = !out || (!std::ferror(out) && std::fflush(out) == 0);
    if (out && out != stdout) written = std::fclose(out) == 0 && written;
    std::fclose(in);
    // A fault in the capture is reported ahead of a failed write. The text of the records before
    // it has been written by then.
    if (!reader.error().empty()) {
      std::fprintf(stderr, "%s: %s (%llu good records before it)\n", argv[2],
                   reader.error().c_str(), static_cast<unsigned long long>(n));
      return 1;
    }
    if (!written) {
      std::fprintf(stderr, "write failed\n");
      return 1;
    }
    if (cmd == "check") {
      std::printf("%s: %llu records, no fault", argv[2],
                  static_cast<unsigned long long>(n));
      // A recording that was cut off is not a fault: the status stays 0 and the note gives the
      // offset.
      if (reader.cut_off())
        std::printf(" (a recording cut off at offset %llu; the rest is room "
                    "it held)",
                    static_cast<unsigned long long>(reader.offset()));
      std::printf("\n");
    }
    return 0;
  }
  if (cmd == "to-binary" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::perror(argv[2]);
      return 1;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
      std::perror(argv[3]);
      return 1;
    }
    shacap::TextReader reader(&in);
    shacap::Writer writer(out);
    std::string error;
    // On failure the message gets the text file's name in front. The output file is closed but not
    // removed.
    bool ok = shacap::TextToBinary(&reader, &writer, &error);
    std::fclose(out);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
      return 1;
    }
    return 0;
  }
  // Reached by an unknown command and by lint or to-binary with the wrong number of arguments.
  return Usage();
}
