/*
 * Destroys and reconstructs the engine in place, so its address stays the same.
 */
#include "support/FreshEngine.h"

#include <new>

#include "engine/ShaEngine.h"

namespace shatest {

void RebuildEngine() {
  TShaEngine* engine = &TheEngine();
  engine->~TShaEngine();
  new (engine) TShaEngine();
}

}  // namespace shatest
