// Converts captures between the binary and the text form, checks them,
// splits them by instrument, and names the calls in them that a host should
// not have made.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "capture/CaptureSplit.h"
#include "capture/CaptureText.h"
#include "formats/HostLint.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sha-capture to-text CAPTURE [TEXT]\n"
               "       sha-capture to-binary TEXT CAPTURE\n"
               "       sha-capture check CAPTURE\n"
               "       sha-capture split --by-instrument CAPTURE OUTDIR "
               "[--truth TRUTH]\n"
               "       sha-capture lint CAPTURE\n");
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
  if (mkdir(out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::perror(out_dir.c_str());
    return 1;
  }
  shacap::SplitResult r = shacap::SplitByInstrument(capture, truth, out_dir);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string cmd = argv[1];
  if (cmd == "lint" && argc == 3) return Lint(argv[2]);
  if (cmd == "split") return Split(argc, argv);
  if (cmd == "to-text" || cmd == "check") {
    std::FILE* in = std::fopen(argv[2], "rb");
    if (!in) {
      std::perror(argv[2]);
      return 1;
    }
    shacap::Reader reader(in);
    std::FILE* out = nullptr;
    if (cmd == "to-text") {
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
    bool written = !out || (!std::ferror(out) && std::fflush(out) == 0);
    if (out && out != stdout) written = std::fclose(out) == 0 && written;
    std::fclose(in);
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
      std::printf("%s: %llu records, no fault\n", argv[2],
                  static_cast<unsigned long long>(n));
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
    bool ok = shacap::TextToBinary(&reader, &writer, &error);
    std::fclose(out);
    if (!ok) {
      std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
