/*
 * Turns the engine's, the book's and the flows' rule checkers into plain strings, where empty
 * means that everything held. CheckEngine goes through the registry, then each module's table and
 * flows, then the links, and returns at the first failure with a prefix naming the stage.
 */
#include "support/EngineInvariants.h"

#include <cstdarg>
#include <cstdio>

#include "engine/LinkRules.h"
#include "engine/ModuleRules.h"
#include "engine/ShaEngine.h"
#include "engine/StockHogaModule.h"
#include "flow/WatchRules.h"
#include "support/BookInvariants.h"

namespace shatest {
namespace {

// The attribute needs this separate declaration, since GCC rejects it on a definition; it checks
// the arguments against fmt.
std::string Format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string Format(const char* fmt, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, fmt);
  // Text beyond 511 characters is cut, and the result is still terminated.
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

TStockHogaModule* ModuleAt(const TShaEngine& engine, int i) {
  return static_cast<TStockHogaModule*>(
      sha::core::ModuleList(engine)->GetItem(i));
}

std::string Text(const ::testing::AssertionResult& r) {
  // A failure without text becomes "violated", because an empty string would read as success.
  if (r) return "";
  std::string s = r.message();
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s.empty() ? "violated" : s;
}

}  // namespace

std::string CheckTable(const TStockHogaModule& module) {
  const _sha_index* index = module.m_pIndex;
  if (index == nullptr) return "module without a table";
  return Text(BookInvariantsHold(index, sha::book::kEveryRule));
}

std::string CheckLinks(const TShaEngine& engine, bool settled) {
  char why[512];
  // The return copies why into the std::string before the buffer goes out of scope.
  return sha::core::LinksHold(engine, settled, why, sizeof why) ? "" : why;
}

std::string CheckFlows(const TStockHogaModule& module, int code) {
  char why[512];
  return sha::flow::WatchesHold(module, code, sha::flow::kEveryWatchRule, why,
                                sizeof why)
             ? ""
             : why;
}

std::string CheckRegistry(const TShaEngine& engine) {
  char why[512];
  return sha::core::RegistryHolds(engine, why, sizeof why) ? "" : why;
}

std::string CheckEngine(const TShaEngine& engine, bool settled) {
  std::string broken = CheckRegistry(engine);
  if (!broken.empty()) return "registry: " + broken;
  for (int m = 0; m < sha::core::ModuleList(engine)->Count; ++m) {
    const TStockHogaModule* module = ModuleAt(engine, m);
    broken = CheckTable(*module);
    if (!broken.empty())
      return Format("table of module %d: ", module->m_code) + broken;
    // The code is the registry's key, not the module's own m_code.
    broken = CheckFlows(*module, sha::core::ModuleList(engine)->GetKey(m));
    if (!broken.empty()) return "flows: " + broken;
  }
  broken = CheckLinks(engine, settled);
  if (!broken.empty()) return "links: " + broken;
  return "";
}

std::string CheckEngine(bool settled) {
  return CheckEngine(TheEngine(), settled);
}

}  // namespace shatest
