// The exported module keeps the layout hosts have always seen: the vtable
// pointer, then the state's fields in their order, nothing in between.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "engine/StockHogaModule.h"
#include "orderbook/ModuleState.h"

namespace {

using sha::ModuleState;

// Pins the memory layout of the exported module, mostly at compile time. The offsets within the
// state are checked for order, the module's size is compared with the state plus one pointer, and
// a live object then shows where the first and last listed fields really lie. The standard-layout
// check comes first because offsetof is only dependable for such types.
static_assert(std::is_standard_layout<ModuleState>::value,
              "the state's field offsets are its own");
constexpr std::size_t kInOrder[] = {
    offsetof(ModuleState, m_external),
    offsetof(ModuleState, m_pCancelList),
    offsetof(ModuleState, m_vol),
    offsetof(ModuleState, m_hvol),
    offsetof(ModuleState, m_qcnt),
    offsetof(ModuleState, m_qhoga),
    offsetof(ModuleState, m_qsha),
    offsetof(ModuleState, m_prvMedo),
    offsetof(ModuleState, m_prvMesu),
    offsetof(ModuleState, m_pLast),
    offsetof(ModuleState, m_code),
    offsetof(ModuleState, m_pIndex),
    offsetof(ModuleState, m_pData),
    offsetof(ModuleState, m_pIoList),
    offsetof(ModuleState, m_pIoHandleList),
    offsetof(ModuleState, m_bDebug),
};

// Proves order, not spacing: offsets 0, 8, 24 pass, while 0, 8, 8 fail on the repeat and a list
// starting at 8 fails the final test.
constexpr bool Ascending() {
  for (std::size_t i = 1; i < sizeof kInOrder / sizeof kInOrder[0]; ++i)
    if (kInOrder[i - 1] >= kInOrder[i]) return false;
  return kInOrder[0] == 0;
}
static_assert(Ascending(), "fields in the order of the exported class");
static_assert(sizeof(TStockHogaModule) == sizeof(void*) + sizeof(ModuleState),
              "the shell adds only its vtable pointer");

TEST(ModuleLayout, StateStartsRightBehindTheVtablePointer) {
  TStockHogaModule m(11000001);
  ASSERT_TRUE(m.Valid());
  const char* object = reinterpret_cast<const char*>(&m);
  // Measured on a real object, since offsetof is not guaranteed for a class with a vtable.
  EXPECT_EQ(reinterpret_cast<const char*>(&m.m_external) - object,
            static_cast<std::ptrdiff_t>(sizeof(void*)));
  EXPECT_EQ(reinterpret_cast<const char*>(&m.m_bDebug) - object,
            static_cast<std::ptrdiff_t>(sizeof(void*) +
                                        offsetof(ModuleState, m_bDebug)));
}

}  // namespace
