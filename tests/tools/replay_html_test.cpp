// The replay's page in a real browser: headless Chromium loads the page
// sha-replay wrote, and what it draws is checked against the text report
// of the same replay.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/Shell.h"
#include "support/TempDir.h"

namespace {

using shatest::Has;
using shatest::Output;
using shatest::Sh;

// ---- the browser ------------------------------------------------------------

// SHA_CHROMIUM names the browser where it is not on PATH as chromium.
std::string ChromiumPath() {
  // A non-empty SHA_CHROMIUM wins outright and is returned as given, so a wrong path shows up
  // later, when execv fails in Chromium(). Set but empty, it counts as unset and PATH is searched.
  if (const char* env = std::getenv("SHA_CHROMIUM")) {
    if (*env) return env;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // The name is the outer loop, so "chromium" in the last directory of PATH still beats
  // "chromium-browser" in the first.
  for (const char* name : {"chromium", "chromium-browser"}) {
    size_t at = 0;
    // Walks the colon-separated list: for "/usr/bin:/bin", at is 0, then 9, then 14, which is past
    // the size of 13 and ends the loop. An empty component has end == at and is skipped below
    // rather than read as a directory.
    while (at <= dirs.size()) {
      size_t end = dirs.find(':', at);
      if (end == std::string::npos) end = dirs.size();
      std::string file = dirs.substr(at, end - at) + "/" + name;
      if (end > at && access(file.c_str(), X_OK) == 0) return file;
      at = end + 1;
    }
  }
  return "";
}

// Runs the browser on one page in a fresh profile; its standard output is
// returned. The browser and anything it started are killed afterwards.
bool Chromium(const std::vector<std::string>& mode, const std::string& url,
              std::string* out, std::string* why) {
  // Numbers the profiles within this process, so each run gets its own directory and its own .out
  // and .err files. mkdir fails on a name that already exists, which keeps a used profile from
  // being picked up again.
  static int runs = 0;
  std::string exe = ChromiumPath();
  if (exe.empty()) {
    *why =
        "no Chromium: install Debian's chromium (scripts/install-deps.sh "
        "--browser) or set SHA_CHROMIUM";
    return false;
  }
  std::string profile = "profile-" + std::to_string(++runs);
  if (mkdir(profile.c_str(), 0700) != 0) {
    *why = "cannot make " + profile;
    return false;
  }
  std::vector<std::string> args = {exe,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile};
  // The sandbox refuses to start as root; anyone else keeps it.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // The mode switches go before the URL, which stays the last argument.
  args.insert(args.end(), mode.begin(), mode.end());
  args.push_back(url);
  std::string out_file = profile + ".out", err_file = profile + ".err";
  pid_t pid = fork();
  if (pid < 0) {
    *why = "fork failed";
    return false;
  }
  if (pid == 0) {
    // The child makes itself the leader of a new process group, and the parent does the same for
    // it after the fork. Whichever runs first, the group exists before the parent signals it; if
    // the child has already called execv, the parent's call fails harmlessly.
    setpgid(0, 0);
    if (!std::freopen(out_file.c_str(), "wb", stdout) ||
        !std::freopen(err_file.c_str(), "wb", stderr)) {
      // _exit, not exit: the child holds a copy of the test's stdio buffers and exit handlers, and
      // must neither flush nor run them. 126 and 127 reach the parent as a non-zero status and so
      // as a browser failure.
      _exit(126);
    }
    // execv wants a null-terminated array of mutable pointers. They point into the strings of
    // args, which must not change or go away before the call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  int status = 0;
  bool done = false;
  // The steady clock keeps the 90 s limit independent of changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns 0 while the browser still runs, so the loop can sleep 20 ms and look at the
    // deadline again instead of blocking.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      done = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Renderers and helpers live in the browser's process group.
  kill(-pid, SIGKILL);
  if (!done) {
    waitpid(pid, &status, 0);
    *why = "the browser did not finish within 90 s";
    return false;
  }
  *out = shatest::ReadFile(out_file);
  // The output has been handed over by now even if the status is bad; only the return value tells
  // the caller whether to use it. A death by signal fails WIFEXITED and counts as a failure as
  // well.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the browser failed: " + shatest::ReadFile(err_file);
    return false;
  }
  return true;
}

std::string PageUrl(const std::string& page, const std::string& hash) {
  char cwd[4096];
  std::string dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  return "file://" + dir + "/" + page + (hash.empty() ? "" : "#" + hash);
}

// ---- the text report --------------------------------------------------------

struct Entry {
  int qty = 0;
  bool lump = false;
  int own = 0;     // order number, -1 unresolved, 0 none
  int orders = 1;  // a merged run in the page stands for several
};

// Both ParseText and ReadPage fill this type, so that ExpectSame can compare the two field by
// field. Only ReadPage fills labels.
struct Level {
  std::string side;
  int price = 0, shown = 0, model = 0, count = 0;
  std::vector<Entry> entries;  // the text shows the head of the queue only
  std::vector<int> labels;     // own-order labels drawn in the page
};

// Also filled from both sides. ahead and truth stay strings so that an absent figure, "", cannot
// be mistaken for a real 0; the numeric figures use -1 for the same purpose.
struct Own {
  int ord = 0;
  std::string side;
  int price = 0;
  std::string ahead, truth;  // "" when the report has none
  double ra = -1, pr = -1;
  double est = -1;  // the library's queue estimate, -1 when none
};

struct Instrument {
  std::string code, market;
  std::vector<Level> levels;
  std::vector<Own> own;
};

struct TextReport {
  std::string when;
  std::vector<Instrument> instruments;
};

// Goes through the text line by line, with the last report and its last instrument as the current
// place: a head line opens a report, an "==" line an instrument, and level and order lines are
// added to that instrument. Lines that match no pattern are passed over.
std::vector<TextReport> ParseText(const std::string& text) {
  // Captures what stands between the first comma and the record count: "sha replay of x.cap, end
  // of capture: 7 records" gives "end of capture".
  static const std::regex head(R"(^sha replay of .*?, (.*): \d+ records)");
  static const std::regex inst(R"(^== (\d+) (\w+))");
  static const std::regex level(
      R"(^    (ask|bid) +(\d+) shown +(\d+) model +(\d+) +(\d+) \|(.*)$)");
  // One order in a queue: "50" is a quantity alone, "50L" a lump, "50*7" own order 7 and "50*?" an
  // own order not resolved, stored as -1.
  static const std::regex entry(R"(^(\d+)(L?)(?:\*(\d+|\?))?$)");
  // The tail is a chain of optional parts, so one pattern takes orders with and without truth,
  // baselines or estimate. "ahead unknown" leaves its group unmatched, which converts to an empty
  // string.
  static const std::regex own(
      R"(^    ord (\d+) (ask|bid) (\d+) rem \d+ .*?\(from \d+\): (?:ahead (\d+) qty in \d+ orders|ahead unknown)(?:; truth (\d+) in \d+)?(?:; risk-averse (\S+), probabilistic (\S+))?(?:; estimate (\S+) \[\S+, \S+\])?$)");
  std::vector<TextReport> reports;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (std::regex_search(line, m, head)) {
      reports.emplace_back();
      reports.back().when = m[1];
    } else if (reports.empty()) {
      // Text before the first head line has no report to go into.
      continue;
    } else if (std::regex_search(line, m, inst)) {
      reports.back().instruments.push_back({m[1], m[2], {}, {}});
    } else if (reports.back().instruments.empty()) {
      continue;
    } else if (std::regex_match(line, m, level)) {
      Level lv;
      lv.side = m[1];
      lv.price = std::stoi(m[2]);
      lv.shown = std::stoi(m[3]);
      lv.model = std::stoi(m[4]);
      lv.count = std::stoi(m[5]);
      std::string rest = m[6];
      size_t p = 0;
      while (p < rest.size()) {
        // The search starts one past p, so the space in front of a token stays with it and is
        // trimmed below. For " 50L*7 30", the first token runs from 0 to 6 and the second from 6
        // to the end.
        size_t q = rest.find(' ', p + 1);
        if (q == std::string::npos) q = rest.size();
        std::string tok = rest.substr(p, q - p);
        p = q;
        // A token of blanks alone makes find_first_not_of return npos, and the erase then empties
        // it for the check below.
        tok.erase(0, tok.find_first_not_of(' '));
        std::smatch e;
        // "..." and tokens with a leading "+" are not orders, so entries may hold fewer orders
        // than count says.
        if (tok.empty() || tok == "..." || tok[0] == '+') continue;
        if (!std::regex_match(tok, e, entry)) {
          // The function returns a value, where gtest's ASSERT macros cannot be used. The failure
          // is recorded and parsing goes on with the next token.
          ADD_FAILURE() << "entry " << tok << " in " << line;
          continue;
        }
        Entry en;
        en.qty = std::stoi(e[1]);
        en.lump = e[2] == "L";
        if (e[3].matched) en.own = e[3] == "?" ? -1 : std::stoi(e[3]);
        lv.entries.push_back(en);
      }
      reports.back().instruments.back().levels.push_back(lv);
    } else if (std::regex_match(line, m, own)) {
      Own o;
      o.ord = std::stoi(m[1]);
      o.side = m[2];
      o.price = std::stoi(m[3]);
      o.ahead = m[4];
      o.truth = m[5];
      // Both baselines sit in one optional group of the pattern, so a match of the first implies
      // the second.
      if (m[6].matched) {
        o.ra = std::stod(m[6]);
        o.pr = std::stod(m[7]);
      }
      if (m[8].matched) o.est = std::stod(m[8]);
      reports.back().instruments.back().own.push_back(o);
    }
  }
  return reports;
}

// ---- the page's DOM ---------------------------------------------------------

struct Tag {
  std::string name, svg;  // svg: id of the drawing it is in
  std::map<std::string, std::string> attrs;
  std::string text;  // up to the next tag
  // Matches a whole class word. The spaces around both strings let "own" match in "entry own" but
  // not in "own-label".
  bool Is(const std::string& cls) const {
    auto it = attrs.find("class");
    if (it == attrs.end()) return false;
    std::string c = " " + it->second + " ";
    return Has(c, " " + cls + " ");
  }
  // A missing attribute and an empty one both give "". Callers that pass the result to std::stoi
  // need the attribute to be there, since std::stoi throws on an empty string.
  std::string Attr(const std::string& k) const {
    auto it = attrs.find(k);
    return it == attrs.end() ? "" : it->second;
  }
};

// name="value" pairs; by hand, since a path's data can be longer than
// std::regex can recurse.
void ParseAttrs(const std::string& body, Tag* t) {
  // In the body circle r="5" the scan starts at the space at 6 and finds =" at 8; the last space
  // before that starts the name, r, and the next quote, at 11, ends the value, 5. Attributes
  // without a value are skipped over, because the name is looked for backwards from the equals
  // sign.
  size_t at = body.find_first_of(" /");
  while (at < body.size()) {
    size_t eq = body.find("=\"", at);
    if (eq == std::string::npos) break;
    size_t name = body.find_last_of(' ', eq);
    size_t close = body.find('"', eq + 2);
    if (name == std::string::npos || close == std::string::npos) break;
    t->attrs[body.substr(name + 1, eq - name - 1)] =
        body.substr(eq + 2, close - eq - 2);
    at = close + 1;
  }
}

// A flat scan of the opening tags in document order, not a tree. The one piece of nesting kept is
// the stack of open svg elements, which tells ReadPage which drawing a tag belongs to.
std::vector<Tag> ParseDom(const std::string& html) {
  std::vector<Tag> tags;
  std::vector<std::string> svgs;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    std::string body = html.substr(at + 1, end - at - 1);
    at = end + 1;
    // Doctype and comment openers start with "!" and carry no attributes of interest.
    if (body.empty() || body[0] == '!') continue;
    if (body[0] == '/') {
      if (body.compare(1, 3, "svg") == 0 && !svgs.empty()) svgs.pop_back();
      continue;
    }
    Tag t;
    size_t sp = body.find_first_of(" /");
    t.name = body.substr(0, sp);
    ParseAttrs(body, &t);
    size_t next = html.find('<', at);
    t.text = html.substr(at, next == std::string::npos ? 0 : next - at);
    // Pushed before t.svg is set, so an svg tag counts as part of its own drawing.
    if (t.name == "svg") svgs.push_back(t.Attr("id"));
    t.svg = svgs.empty() ? "" : svgs.back();
    tags.push_back(t);
  }
  return tags;
}

// What one load of the page shows. ReadPage fills all but clock, which Load adds; last_frame stays
// -1 when the page has no slider.
struct Page {
  std::vector<Level> levels;
  std::vector<Own> own;
  std::vector<std::string> picker;
  std::set<std::string> series;  // lines of the accuracy chart
  std::string notes;
  std::string clock;  // the slider's reading, tags left out
  int last_frame = -1;
};

// Relies on document order: entries and own-order labels go to the level group opened last, and
// those before the first level are ignored. Group ends are not tracked.
Page ReadPage(const std::string& dom) {
  Page p;
  for (const Tag& t : ParseDom(dom)) {
    if (t.svg == "ladder" && t.name == "g" && t.Is("level")) {
      Level lv;
      lv.side = t.Attr("data-side");
      lv.price = std::stoi(t.Attr("data-price"));
      lv.shown = std::stoi(t.Attr("data-shown"));
      lv.model = std::stoi(t.Attr("data-model"));
      lv.count = std::stoi(t.Attr("data-count"));
      p.levels.push_back(lv);
    } else if (t.svg == "ladder" && t.name == "rect" && t.Is("entry") &&
               !p.levels.empty()) {
      Entry e;
      e.qty = std::stoi(t.Attr("data-qty"));
      e.lump = t.Is("lump");
      if (t.Is("own")) e.own = std::stoi(t.Attr("data-own"));
      if (t.Is("more")) e.orders = std::stoi(t.Attr("data-orders"));
      p.levels.back().entries.push_back(e);
    } else if (t.svg == "ladder" && t.name == "text" && t.Is("own-label") &&
               !p.levels.empty()) {
      // "?" becomes -1, the value ParseText gives an unresolved own order, so the two sides can be
      // compared directly.
      p.levels.back().labels.push_back(t.text == "?" ? -1 : std::stoi(t.text));
    } else if (t.svg == "own" && t.name == "g" && t.Is("own-order")) {
      Own o;
      o.ord = std::stoi(t.Attr("data-ord"));
      o.side = t.Attr("data-side");
      o.price = std::stoi(t.Attr("data-price"));
      o.ahead = t.Attr("data-ahead");
      o.truth = t.Attr("data-truth");
      if (!t.Attr("data-ra").empty()) {
        // data-pr is read whenever data-ra is present, so the page must write the two together.
        o.ra = std::stod(t.Attr("data-ra"));
        o.pr = std::stod(t.Attr("data-pr"));
      }
      if (!t.Attr("data-est").empty()) o.est = std::stod(t.Attr("data-est"));
      p.own.push_back(o);
    } else if (t.svg == "accuracy" && t.name == "path" && t.Is("series")) {
      for (const char* k : {"truth", "engine", "risk", "prob", "est"}) {
        // One path may carry several classes, so each known name is tried. Names outside this list
        // are not recorded.
        if (t.Is(k)) p.series.insert(k);
      }
    } else if (t.Attr("data-code") != "" && t.name != "g") {
      p.picker.push_back(t.Attr("data-code"));
    } else if (t.name == "input" && t.Attr("id") == "frame") {
      // The slider counts from 0, so its maximum is the index of the last frame, one less than the
      // number of frames.
      p.last_frame = std::stoi(t.Attr("max"));
    } else if (t.Attr("id") == "notes") {
      // Tag text ends at the next tag, so only the notes up to any inner markup are seen.
      p.notes = t.text;
    }
  }
  return p;
}

// --dump-dom prints the document after the page's scripts have run, which is why drawn elements
// can be read from it. If the browser fails, the failure is recorded and an empty Page returned,
// so callers go on to compare against nothing.
Page Load(const std::string& page, const std::string& hash) {
  std::string dom, why;
  if (!Chromium({"--dump-dom"}, PageUrl(page, hash), &dom, &why)) {
    ADD_FAILURE() << why;
    return Page();
  }
  Page p = ReadPage(dom);
  size_t at = dom.find("id=\"clock\">");
  size_t end = dom.find("</span>", at);
  if (at != std::string::npos && end != std::string::npos) {
    bool in_tag = false;
    // 11 is the length of id="clock">. The flag is cleared only after the append, so the closing
    // ">" is dropped too: "<b>3</b> of 5" reads "3 of 5". ReadPage cannot supply this, as its text
    // stops at the first inner tag.
    for (char c : dom.substr(at + 11, end - at - 11)) {
      if (c == '<') in_tag = true;
      if (!in_tag) p.clock += c;
      if (c == '>') in_tag = false;
    }
  }
  return p;
}

// Every level, the head of every queue, each own order's label and figures
// as the text report gives them.
void ExpectSame(const Instrument& text, const Page& page) {
  SCOPED_TRACE("instrument " + text.code);
  // The ASSERTs guard the indexing below. They leave only this function; the calling test goes on.
  ASSERT_EQ(page.levels.size(), text.levels.size());
  std::set<int> own_orders;
  for (const Own& o : text.own) own_orders.insert(o.ord);
  for (size_t i = 0; i < text.levels.size(); ++i) {
    const Level& t = text.levels[i];
    const Level& p = page.levels[i];
    SCOPED_TRACE(t.side + " " + std::to_string(t.price));
    EXPECT_EQ(p.side, t.side);
    EXPECT_EQ(p.price, t.price);
    EXPECT_EQ(p.shown, t.shown);
    EXPECT_EQ(p.model, t.model);
    EXPECT_EQ(p.count, t.count);
    // The page may hold more entries than the text, which shows only the head of a queue.
    ASSERT_GE(p.entries.size(), t.entries.size());
    int orders = 0;
    // A merged run counts for all its orders: 12 single entries and one run of 8 must add up to a
    // count of 20.
    for (const Entry& e : p.entries) orders += e.orders;
    EXPECT_EQ(orders, t.count) << "every order drawn or merged";
    std::set<int> labels(p.labels.begin(), p.labels.end());
    for (size_t j = 0; j < t.entries.size(); ++j) {
      EXPECT_EQ(p.entries[j].qty, t.entries[j].qty) << "entry " << j;
      EXPECT_EQ(p.entries[j].lump, t.entries[j].lump) << "entry " << j;
      EXPECT_EQ(p.entries[j].own, t.entries[j].own) << "entry " << j;
      // Merging is allowed only behind the entries the text shows; within them each order stands
      // alone.
      EXPECT_EQ(p.entries[j].orders, 1) << "entry " << j;
      if (t.entries[j].own != 0) {
        EXPECT_TRUE(labels.count(t.entries[j].own)) << "label " << j;
      }
    }
    size_t owned = 0;
    // Counts unresolved orders too, since -1 is not 0.
    for (const Entry& e : p.entries) owned += e.own != 0;
    EXPECT_EQ(p.labels.size(), owned) << "one label per own order";
    for (int label : p.labels) {
      // An unresolved label has no number to look up; any other must name an order in the report's
      // own list.
      EXPECT_TRUE(label < 0 || own_orders.count(label)) << label;
    }
  }
  ASSERT_EQ(page.own.size(), text.own.size());
  for (size_t i = 0; i < text.own.size(); ++i) {
    const Own& t = text.own[i];
    const Own& p = page.own[i];
    EXPECT_EQ(p.ord, t.ord);
    EXPECT_EQ(p.side, t.side);
    EXPECT_EQ(p.price, t.price);
    EXPECT_EQ(p.ahead, t.ahead) << "order " << t.ord;
    EXPECT_EQ(p.truth, t.truth) << "order " << t.ord;
    // The text rounds the baselines to whole lots, the page to tenths.
    EXPECT_NEAR(p.ra, t.ra, 0.51) << "order " << t.ord;
    // Rounded to tenths and to whole lots, the same value differs by at most 0.5: 12.46 gives 12.5
    // and 12. The extra 0.01 absorbs floating-point error. A figure missing on one side only still
    // fails, as -1 is at least 1 away from any value of 0 or more.
    EXPECT_NEAR(p.pr, t.pr, 0.51) << "order " << t.ord;
    EXPECT_NEAR(p.est, t.est, 0.51) << "order " << t.ord;
  }
}

// Compares the vectors whole, so the order of the codes in the picker matters as well as the set.
void ExpectPicker(const TextReport& text, const Page& page) {
  std::vector<std::string> codes;
  for (const Instrument& in : text.instruments) codes.push_back(in.code);
  EXPECT_EQ(page.picker, codes);
}

// ---- the cases --------------------------------------------------------------

// The page of the built-in session at several points of the slider, each
// against the text report of the same moment.
TEST(ReplayHtml, PageDrawsWhatTheTextReportSays) {
  shatest::ScopedTempDir dir;
  struct Case {
    const char* args;
    std::vector<size_t> frames;  // indices into the reports
  };
  const Case cases[] = {
      {"--every 1", {0, 100, 246}},
      {"--every 40", {3}},
      {"--at 090030", {0}},
  };
  // Each case overwrites page.html. The browser starts once per frame and instrument, ten times in
  // all for five frames of two instruments.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Output r =
        Sh(std::string(SHA_REPLAY_PATH) + " " + c.args + " --html page.html");
    ASSERT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
    // The notice goes to stderr, which leaves stdout as the plain report that ParseText reads.
    EXPECT_TRUE(Has(shatest::ReadFile("stderr.txt"), "wrote page.html: "));
    std::vector<TextReport> reports = ParseText(r.out);
    ASSERT_FALSE(reports.empty());
    for (size_t k : c.frames) {
      ASSERT_LT(k, reports.size());
      SCOPED_TRACE("report " + std::to_string(k) + ", " + reports[k].when);
      ASSERT_EQ(reports[k].instruments.size(), 2u);
      for (const Instrument& in : reports[k].instruments) {
        Page p = Load("page.html",
                      "code=" + in.code + "&frame=" + std::to_string(k));
        // Report k can be asked for as frame k only while the page keeps one frame per report.
        // This check establishes that.
        EXPECT_EQ(p.last_frame, static_cast<int>(reports.size()) - 1);
        EXPECT_TRUE(Has(p.clock, " \u00b7 " + reports[k].when)) << p.clock;
        ExpectPicker(reports[k], p);
        ExpectSame(in, p);
        if (!in.own.empty()) {
          EXPECT_TRUE(p.series.count("truth") && p.series.count("engine") &&
                      p.series.count("risk") && p.series.count("prob") &&
                      p.series.count("est"))
              << "the accuracy chart of an own order";
        }
      }
    }
  }
}

// The page opened without a slider position shows the end of the replay.
TEST(ReplayHtml, PageOpensAtTheLastReport) {
  shatest::ScopedTempDir dir;
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " --every 100 --html p.html");
  ASSERT_EQ(r.status, 0);
  std::vector<TextReport> reports = ParseText(r.out);
  // The built-in session has 246 packets, so a step of 100 gives two full steps and the end.
  ASSERT_EQ(reports.size(), 3u);
  Page p = Load("p.html", "");
  // With no hash the page also chooses the instrument, which must be the first one.
  ExpectSame(reports.back().instruments.front(), p);
}

// Without truth, and with fewer ladders than instruments, the page draws the
// instruments that carry own orders and follows the estimates only.
TEST(ReplayHtml, OwnOrderInstrumentsFirstAndNoTruth) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) +
               " --seed 4 --stocks 4 --futures 0 --seconds 60 "
               "--own-instruments 2 --own-rate 0.1 s.cap")
                .status,
            0);
  Output r = Sh(std::string(SHA_REPLAY_PATH) +
                " s.cap --every 60 --html-instruments 2 --html p.html");
  ASSERT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
  std::vector<TextReport> reports = ParseText(r.out);
  ASSERT_FALSE(reports.empty());
  const TextReport& last = reports.back();
  ASSERT_EQ(last.instruments.size(), 4u);
  // Taken from the last report, because the page is loaded without a frame and opens there.
  std::vector<std::string> with_own;
  for (const Instrument& in : last.instruments) {
    if (!in.own.empty()) with_own.push_back(in.code);
  }
  ASSERT_FALSE(with_own.empty());
  Page p = Load("p.html", "code=" + with_own[0]);
  ASSERT_LE(p.picker.size(), 2u);
  for (const std::string& code : p.picker) {
    bool own = false;
    // An own order may be gone by the end, so a drawn instrument qualifies if any report shows one
    // for it.
    for (const TextReport& t : reports) {
      for (const Instrument& in : t.instruments) {
        own = own || (in.code == code && !in.own.empty());
      }
    }
    EXPECT_TRUE(own) << code << " is drawn but never had an own order";
  }
  EXPECT_TRUE(Has(p.notes, "of 4 instruments drawn")) << p.notes;
  EXPECT_TRUE(Has(p.notes, "no truth file given")) << p.notes;
  for (const Instrument& in : last.instruments) {
    if (in.code == with_own[0]) ExpectSame(in, p);
  }
  // No --truth was passed, so the truth line must be absent while the engine's line is still
  // drawn.
  EXPECT_FALSE(p.series.count("truth"));
  EXPECT_TRUE(p.series.count("engine"));
}

// A long replay reported at every packet is thinned to stay a small page;
// the last report is kept whole.
TEST(ReplayHtml, LongReplayIsThinnedNotTruncated) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Sh(std::string(SHA_SIM_PATH) +
               " --seed 2 --stocks 1 --futures 0 --seconds 1500 s.cap s.truth")
                .status,
            0);
  Output r = Sh(std::string(SHA_REPLAY_PATH) +
                " s.cap --truth s.truth --every 1 --html p.html");
  ASSERT_EQ(r.status, 0) << shatest::ReadFile("stderr.txt");
  size_t reports = 0, last = 0;
  // Only counts the head lines and remembers where the last one starts, so that ParseText and its
  // regexes run on one report and not on the whole long text.
  for (size_t at = 0;
       (at = r.out.find("sha replay of ", at)) != std::string::npos; ++at) {
    ++reports;
    last = at;
  }
  std::vector<TextReport> end = ParseText(r.out.substr(last));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].when, "end of capture");
  std::string page = shatest::ReadFile("p.html");
  // 5u << 20 is 5 MiB.
  EXPECT_LT(page.size(), 5u << 20);
  Page p = Load("p.html", "");
  EXPECT_GT(p.last_frame, 10);
  // Fewer frames than reports proves that thinning took place; the check above makes sure that it
  // left more than a handful.
  EXPECT_LT(static_cast<size_t>(p.last_frame) + 1, reports);
  EXPECT_TRUE(Has(p.notes, " reports kept, and the last")) << p.notes;
  EXPECT_TRUE(Has(p.clock, "end of capture")) << p.clock;
  ExpectSame(end[0].instruments.front(), p);
}

// The page needs nothing from outside: no scripts, styles, fonts or images
// fetched, and no URL but the SVG namespace.
TEST(ReplayHtml, PageIsSelfContained) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(Sh(std::string(SHA_REPLAY_PATH) + " --html p.html").status, 0);
  std::string page = shatest::ReadFile("p.html");
  ASSERT_FALSE(page.empty());
  for (const char* bad : {" src=", "<link", "@import", "@font-face",
                          "https:", "fetch(", "XMLHttpRequest"}) {
    EXPECT_FALSE(Has(page, bad)) << bad;
  }
  std::string rest = page;
  const std::string ns = "http://www.w3.org/2000/svg";
  // Removes each use of the namespace, so that any "http:" still left belongs to some other URL.
  for (size_t at; (at = rest.find(ns)) != std::string::npos;) {
    rest.erase(at, ns.size());
  }
  EXPECT_FALSE(Has(rest, "http:"));
  // Markup in the data is escaped, so none can end the data block early.
  ASSERT_EQ(
      Sh(std::string(SHA_SIM_PATH) + " --seconds 5 'a<script>b.cap'").status,
      0);
  // The single quotes keep the shell from taking < and > in the name as redirections.
  ASSERT_EQ(Sh(std::string(SHA_REPLAY_PATH) + " 'a<script>b.cap' --html q.html")
                .status,
            0);
  std::string q = shatest::ReadFile("q.html");
  EXPECT_FALSE(Has(q, "a<script>b")) << "the source name is escaped";
  EXPECT_TRUE(Has(q, "a\\u003cscript\\u003eb.cap"));
}

TEST(ReplayHtml, UnwritablePageFailsBeforeTheReplay) {
  shatest::ScopedTempDir dir;
  Output r = Sh(std::string(SHA_REPLAY_PATH) + " --html no-such-dir/p.html");
  EXPECT_EQ(r.status, 1);
  // Empty stdout shows that the run stopped before it printed any report.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Has(shatest::ReadFile("stderr.txt"), "no-such-dir/p.html: "));
  // A replay that cannot start leaves no empty page.
  Output missing =
      Sh(std::string(SHA_REPLAY_PATH) + " no-such.cap --html p.html");
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(shatest::FileExists("p.html"));
}

// ---- the picture ------------------------------------------------------------

struct Image {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Gives the pixel as 0xRRGGBB, so bytes a9 c8 ee become 0xa9c8ee. Rows lie one after another
  // without padding; x and y must be inside the picture.
  uint32_t At(unsigned x, unsigned y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
};

bool ReadPng(const std::string& path, Image* img) {
  png_image png;
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set after the header is read and before the size is computed: PNG_IMAGE_SIZE depends on it,
  // and libpng converts the file to it whatever the PNG holds.
  png.format = PNG_FORMAT_RGB;
  img->width = png.width;
  img->height = png.height;
  img->rgb.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows, the layout Image::At assumes.
  if (!png_image_finish_read(&png, nullptr, img->rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

// The screenshot of the built-in session at 1280x800: not blank, and the
// ladder's ask, bid and own-order bars are where the ladder is. With
// SHA_PAGE_SCREENSHOT set, the picture is also kept there.
TEST(ReplayHtml, ScreenshotShowsTheLadder) {
  shatest::ScopedTempDir dir;
  ASSERT_EQ(
      Sh(std::string(SHA_REPLAY_PATH) + " --every 1 --html p.html").status, 0);
  std::string ignored, why;
  ASSERT_TRUE(Chromium({"--window-size=1280,800", "--screenshot=shot.png"},
                       PageUrl("p.html", ""), &ignored, &why))
      << why;
  Image img;
  ASSERT_TRUE(ReadPng("shot.png", &img));
  ASSERT_EQ(img.width, 1280u);
  ASSERT_EQ(img.height, 800u);
  std::map<uint32_t, size_t> colours;
  for (unsigned y = 0; y < img.height; ++y) {
    for (unsigned x = 0; x < img.width; ++x) ++colours[img.At(x, y)];
  }
  size_t most = 0;
  for (const auto& kv : colours) most = std::max(most, kv.second);
  EXPECT_GT(colours.size(), 100u) << "a picture, not a blank page";
  // A third of the bytes is the number of pixels, 1,024,000, so no single colour may reach 716,800
  // of them.
  EXPECT_LT(most, img.rgb.size() / 3 * 7 / 10) << "no colour fills the page";
  // The page's colours of ask and bid entries and of own orders.
  const uint32_t ask = 0xa9c8ee, bid = 0xf2aaa6, own = 0xffb000;
  size_t asks = 0, bids = 0, owns = 0;
  double ask_y = 0, bid_y = 0;
  for (unsigned y = 0; y < img.height; ++y) {
    // Only the left 700 columns are searched, so these colours elsewhere on the page do not count.
    // The match is exact, which leaves out blended edge pixels.
    for (unsigned x = 0; x < 700; ++x) {
      uint32_t c = img.At(x, y);
      if (c == ask) {
        ++asks;
        ask_y += y;
      }
      if (c == bid) {
        ++bids;
        bid_y += y;
      }
      owns += c == own;
    }
  }
  EXPECT_GT(asks, 2000u);
  EXPECT_GT(bids, 2000u);
  EXPECT_GT(owns, 100u);
  // y grows downwards, so the smaller mean row is the higher one. With no pixels of a colour the
  // mean is not a number and the comparison fails too.
  EXPECT_LT(ask_y / asks, bid_y / bids) << "asks above bids";
  // The EXPECTs above do not end the test, so the picture is kept even when a colour check has
  // failed.
  if (const char* keep = std::getenv("SHA_PAGE_SCREENSHOT")) {
    std::string png = shatest::ReadFile("shot.png");
    std::FILE* f = std::fopen(keep, "wb");
    ASSERT_TRUE(f) << keep;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
}

}  // namespace
