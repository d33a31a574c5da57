// Replays a capture into the library and reports the rebuilt queues, the
// user's orders in them and, given the ground truth, how accurate they are.
// Without a capture it replays a built-in simulated minute of trading.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/CaptureFormat.h"
#include "formats/CommandLine.h"
#include "formats/OptionValues.h"
#include "replay/HtmlView.h"
#include "replay/Replayer.h"
#include "sim/Simulator.h"

namespace {

// The return value is meant as main's exit status, so callers write return Usage(). The text goes
// to stderr, which keeps stdout free for reports.
int Usage() {
  std::fprintf(
      stderr,
      "usage: sha-replay [options] [CAPTURE]\n"
      "  --truth FILE    ground truth written by sha-sim beside the capture\n"
      "  --at HHMMSS     report the state at this time and stop\n"
      "  --every N       also report every N packets\n"
      "  --json          one JSON object per report\n"
      "  --lib PATH      the library to load (the one this build made)\n"
      "  --filter N      size filter for power and flows (chosen per "
      "instrument)\n"
      "  --entries N     queue entries shown per level in text (12)\n"
      "  --exponent X    power of the probabilistic estimator (2)\n"
      "  --no-flow       open no flow watches (they cost time per packet)\n"
      "  --no-estimate   switch the library's queue estimate off\n"
      "  --latency       time each library call; per export the count, p50,\n"
      "                  p99, p99.9, p99.99 and max after the last report\n"
      "  --html FILE     also write the reports as one page to view in a "
      "browser\n"
      "  --html-instruments N  ladders drawn in the page, own-order "
      "instruments first (20)\n"
      "  --version       this program's version and the loaded library's\n"
      "Without CAPTURE, a built-in simulated session is replayed.\n");
  return 2;
}

// The built-in session: a stock and a futures contract, a few own orders,
// one minute of trading.
shasim::Config DefaultSession() {
  shasim::Config c;
  // A fixed seed makes the session repeatable from run to run. The label passed to Run for the
  // built-in session names this seed, so change both together. With two instruments, 4 events a
  // second and 60 seconds, it averages about 480 events.
  c.seed = 7;
  c.stocks = 1;
  c.futures = 1;
  c.seconds = 60;
  c.events_per_second = 4;
  c.own_rate = 0.05;
  return c;
}

// This program's version and the capture format it reads, then the loaded
// library's; 1 when the library says another version (or none).
int PrintVersion(const sharep::Replayer& replayer, const char* library) {
  std::printf("sha-replay %s, capture format %u\n", SHA_PROJECT_VERSION,
              static_cast<unsigned>(shacap::kVersion));
  // Needs a replayer whose Load has succeeded. A null result is answered with a message and status
  // 1 before any field is read.
  const SHA_VERSION_INFO* v = replayer.library_version();
  if (v == nullptr) {
    std::printf("library %s: no sha_version (older than 1.1.0)\n", library);
    return 1;
  }
  std::printf("library %d.%d.%d, capture format %d: %s\n", v->major,
              v->minor, v->patch, v->capture_format, library);
  const std::string own = SHA_PROJECT_VERSION;
  // Built as plain numbers with dots, so 1, 4 and 0 give "1.4.0". The comparison below is on text:
  // a project version with a suffix, such as "1.4.0-rc", would not match it.
  const std::string lib = std::to_string(v->major) + "." +
                          std::to_string(v->minor) + "." +
                          std::to_string(v->patch);
  // Both the version and the capture format must agree for status 0. Equal versions with different
  // formats still give 1, so a script can test the pairing by exit status alone.
  return own == lib && v->capture_format ==
                           static_cast<int>(shacap::kVersion)
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  sharep::ReplayOptions opt;
  const char* capture = nullptr;
  const char* truth = nullptr;
  bool json = false;
  bool version = false;
  size_t entries = 12;
  const char* html_path = nullptr;
  size_t html_instruments = sharep::HtmlView::kDefaultInstruments;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The index is passed by address so that taking a value can move the loop past it. Call this
    // once per option that has a value, and not at all for a plain switch.
    auto value = [&] { return shacap::OptionValue(argc, argv, &i); };
    if (a == "--truth")
      truth = value();
    else if (a == "--at")
      opt.at = shacap::TimeOption(a, value());
    else if (a == "--every")
      opt.every = shacap::CountOption(a, value());
    else if (a == "--json")
      json = true;
    else if (a == "--lib")
      opt.library = value();
    else if (a == "--filter")
      opt.filter = shacap::IntOption(a, value());
    else if (a == "--no-flow")
      opt.flow = false;
    else if (a == "--no-estimate")
      opt.estimate = false;
    else if (a == "--latency")
      opt.latency = true;
    else if (a == "--exponent")
      opt.exponent = shacap::RealOption(a, value());
    else if (a == "--entries")
      entries = shacap::CountOption(a, value());
    else if (a == "--html")
      html_path = value();
    else if (a == "--html-instruments")
      html_instruments = shacap::CountOption(a, value());
    else if (a == "--version")
      version = true;
    else if (a == "-h" || a == "--help")
      return Usage();
    else if (!a.empty() && a[0] == '-') {
      // This test comes after the known options, so it catches whatever else starts with a dash, a
      // lone "-" included. A capture whose name starts with a dash has to be given with a path, as
      // in "./-x".
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return Usage();
    } else if (!capture)
      capture = argv[i];
    else
      return Usage();
  }

  // The options are handed over here, so parsing has to be complete by now. Loading comes before
  // the version branch because that branch asks the library itself, and before the page is opened
  // so that a failed load creates no file.
  sharep::Replayer replayer(opt);
  std::string error;
  if (!replayer.Load(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (version) return PrintVersion(replayer, opt.library.c_str());
  std::unique_ptr<sharep::HtmlView> html;
  std::FILE* html_file = nullptr;
  double html_secs = 0;
  if (html_path) {
    // Refused before a long replay rather than after it.
    html_file = std::fopen(html_path, "wb");
    if (!html_file) {
      std::perror(html_path);
      return 1;
    }
    // From here html and html_file are set together or not at all, which is why later code tests
    // just one of them. The replayer receives a bare pointer, so the view must stay alive until
    // Run has returned.
    html = std::make_unique<sharep::HtmlView>(html_instruments);
    replayer.SetTruthObserver(html.get());
  }
  // No empty page is left behind when the replay cannot start.
  auto refuse = [&](const char* path) {
    // The message is printed first because closing and removing the page could overwrite errno,
    // and perror would then give the wrong reason.
    std::perror(path);
    if (html_file) {
      std::fclose(html_file);
      std::remove(html_path);
    }
    return 1;
  };
  // Run receives this as its report callback. The page is fed first and timed separately, then the
  // same report goes to stdout as JSON or text. In text mode an extra newline separates the
  // reports.
  auto emit = [&](const sharep::Report& r) {
    if (html) {
      auto t0 = std::chrono::steady_clock::now();
      html->AddReport(r);
      html_secs +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
              .count();
    }
    std::string s =
        json ? sharep::RenderJson(r) : sharep::RenderText(r, entries);
    std::fwrite(s.data(), 1, s.size(), stdout);
    if (!json) std::fputs("\n", stdout);
    // Flushing after each report lets a reader on a pipe see it at once, where stdout would
    // otherwise be held in a block buffer.
    std::fflush(stdout);
  };

  // The span measured from here covers the replay, the printing of reports and, for the built-in
  // session, the simulation too.
  auto start = std::chrono::steady_clock::now();
  int rc = 0;
  if (!capture) {
    std::vector<uint8_t> bytes;
    std::vector<shasim::TruthRow> rows;
    shacap::Writer writer(&bytes);
    shasim::TruthSink sink(&rows);
    // The simulation must finish before the reader is made: the vector may move its storage while
    // it grows, so bytes.data() taken earlier could point at freed memory.
    shasim::Simulator(DefaultSession()).Run(&writer, &sink);
    shacap::Reader reader(bytes.data(), bytes.size());
    shasim::TruthSource source(&rows);
    replayer.Run(&reader, &source, "the built-in session (seed 7)", emit);
  } else {
    std::FILE* in = std::fopen(capture, "rb");
    if (!in) return refuse(capture);
    struct stat st;
    // Stays 0 when fstat fails, so the progress display must cope with an unknown size.
    uint64_t size = 0;
    if (fstat(fileno(in), &st) == 0) size = static_cast<uint64_t>(st.st_size);
    std::FILE* tin = nullptr;
    if (truth) {
      tin = std::fopen(truth, "rb");
      if (!tin) return refuse(truth);
    }
    // Has to come before the first read from the stream. The buffer is 1 MiB (1 << 20 bytes),
    // allocated by the C library because no storage is passed.
    std::setvbuf(in, nullptr, _IOFBF, 1 << 20);
    shacap::Reader reader(in);
    // Constructed even without a truth file, but Run then gets a null pointer in its place, and
    // the error checks below are guarded by tin.
    shasim::TruthSource source(tin);
    sharep::Replayer::Progress bar{true, size};
    replayer.SetProgress(bar);
    replayer.Run(&reader, tin ? &source : nullptr, capture, emit);
    // A read error only changes the exit status. The latency table, the page and the closing
    // summary are still written for whatever was replayed.
    if (!reader.error().empty()) rc = 1;
    if (tin && !source.error().empty()) {
      std::fprintf(stderr, "%s: %s\n", truth, source.error().c_str());
      rc = 1;
    }
    // A truth of another capture is a failure, as it is for split.
    if (tin && !replayer.truth_fault().empty()) {
      std::fprintf(stderr, "%s: %s\n", truth, replayer.truth_fault().c_str());
      rc = 1;
    }
    std::fclose(in);
    if (tin) std::fclose(tin);
  }
  if (opt.latency) {
    std::string s = json ? replayer.latency().RenderJson()
                         : replayer.latency().RenderText();
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
  }
  // The mistakes go beside the report, not into it: the report stays what
  // the library answered.
  std::fputs(replayer.lint_warnings().c_str(), stderr);
  // Taken before the page is built, so the packet rate leaves out Page() and the file write. The
  // time spent in AddReport during the replay is still in it.
  double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  if (html) {
    auto t0 = std::chrono::steady_clock::now();
    std::string page = html->Page();
    bool ok =
        std::fwrite(page.data(), 1, page.size(), html_file) == page.size();
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here after a
    // complete fwrite. The file is closed whether or not the write succeeded.
    if (std::fclose(html_file) != 0) ok = false;
    if (!ok) {
      std::perror(html_path);
      rc = 1;
    } else {
      html_secs +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
              .count();
      std::fprintf(stderr,
                   "wrote %s: %.2f MB, %zu of %llu reports, %zu of %zu "
                   "instruments drawn, %.2f s for the page\n",
                   html_path, static_cast<double>(page.size()) / 1e6,
                   html->frames(),
                   static_cast<unsigned long long>(html->reports()),
                   html->drawn(), html->known(), html_secs);
    }
  }
  // The guard avoids dividing by zero on a run too short to measure. As an example, 120000 packets
  // in 0.5 s print as 240000 packets/s.
  std::fprintf(stderr, "replayed %llu packets in %.2f s: %.0f packets/s\n",
               static_cast<unsigned long long>(replayer.packets()), secs,
               secs > 0 ? static_cast<double>(replayer.packets()) / secs : 0.0);
  return rc;
}
