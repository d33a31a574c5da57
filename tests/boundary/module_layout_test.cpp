// The exported module keeps the layout hosts have always seen: the vtable
// pointer, then the state's fields in their order, nothing in between and
// nothing after.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/StockHogaModule.h"
#include "orderbook/ModuleState.h"

namespace {

static_assert(sizeof(TStockHogaModule) == sizeof(sha::ModuleState),
              "the shell adds no field");

TEST(ModuleLayout, VtablePointerThenTheFieldsInTheirOrder) {
  TStockHogaModule m(11000001);
  ASSERT_TRUE(m.Valid());
  const char* object = reinterpret_cast<const char*>(&m);
  EXPECT_EQ(reinterpret_cast<const char*>(static_cast<sha::ModuleState*>(&m)),
            object);
  auto at = [object](const void* field) {
    return static_cast<std::size_t>(static_cast<const char*>(field) - object);
  };
  const std::vector<std::size_t> offsets = {
      at(&m.m_external), at(&m.m_pCancelList), at(&m.m_vol),
      at(&m.m_hvol),     at(&m.m_qcnt),        at(&m.m_qhoga),
      at(&m.m_qsha),     at(&m.m_prvMedo),     at(&m.m_prvMesu),
      at(&m.m_pLast),    at(&m.m_code),        at(&m.m_pIndex),
      at(&m.m_pData),    at(&m.m_pIoList),     at(&m.m_pIoHandleList),
      at(&m.m_bDebug)};
  EXPECT_EQ(offsets.front(), sizeof(void*));
  for (std::size_t i = 1; i < offsets.size(); ++i)
    EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i;
  EXPECT_LT(offsets.back(), sizeof m);
}

}  // namespace
