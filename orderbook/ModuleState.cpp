// Construction, destruction, reset and serialisation of a module.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/Link.h"
#include "base/Log.h"
#include "base/Platform.h"
#include "engine/StockHogaModule.h"

TStockHogaModule::TStockHogaModule(int code)
    : m_external(false),
      m_pCancelList(new TzList),
      m_vol(0),
      m_hvol(0),
      m_qcnt(0),
      m_qhoga(),
      m_qsha(),
      m_prvMedo(),
      m_prvMesu(),
      m_pLast(nullptr),
      m_code(code),
      m_pIndex(nullptr),
      m_pData(nullptr),
      m_pIoList(new TzList),
      m_pIoHandleList(new TzList),
      m_bDebug(false) {
  // Fresh reserved pages are already zero: the levels start cleared without
  // being written, so an idle module costs only the page holding the code.
  m_pData =
      static_cast<_sha_data*>(sha::platform::ReserveZeroed(sizeof(_sha_data)));
  if (m_pData == nullptr) return;
  m_pData->code = code;
  m_pLast = &m_pData->last;
  m_pIndex = m_pData->index;
  sha::link::BindBlock(m_pData);
}

TStockHogaModule::TStockHogaModule(_sha_data* block)
    : m_external(true),
      m_pCancelList(nullptr),
      m_vol(0),
      m_hvol(0),
      m_qcnt(0),
      m_qhoga(),
      m_qsha(),
      m_prvMedo(),
      m_prvMesu(),
      m_pLast(&block->last),
      m_code(block->code),
      m_pIndex(block->index),
      m_pData(nullptr),
      m_pIoList(nullptr),
      m_pIoHandleList(nullptr),
      m_bDebug(false) {}

TStockHogaModule::~TStockHogaModule() {
  if (m_external) return;
  if (m_pData != nullptr) {
    sha::link::UnbindBlock(m_pData);
    sha::platform::ReleaseReserved(m_pData, sizeof(_sha_data));
  }
  if (m_pIoList != nullptr)
    for (int i = 0; i < m_pIoList->Count; ++i) std::free(m_pIoList->GetItem(i));
  delete m_pIoList;
  delete m_pIoHandleList;
  if (m_pCancelList != nullptr)
    for (int i = 0; i < m_pCancelList->Count; ++i)
      std::free(m_pCancelList->GetItem(i));
  delete m_pCancelList;
}

bool TStockHogaModule::Valid() const {
  if (m_external) return m_pIndex != nullptr;
  return m_pData != nullptr && m_pCancelList != nullptr &&
         m_pCancelList->Valid() && m_pIoList != nullptr && m_pIoList->Valid() &&
         m_pIoHandleList != nullptr && m_pIoHandleList->Valid();
}

void TStockHogaModule::ResetAll() {
  for (int i = 0; i < sha::kLevelCount; ++i) ResetHogaPrice(i);
}

int TStockHogaModule::GetSerializeSize() {
  return static_cast<int>(sizeof(_sha_data));
}

TStockHogaModule& TStockHogaModule::operator>>(_sha_data* block) {
  std::memcpy(&block->last, m_pLast, sizeof(_sha_packet));
  block->code = m_code;
  std::memcpy(block->index, m_pIndex, sizeof(_sha_index) * sha::kLevelCount);
  return *this;
}

TStockHogaModule& TStockHogaModule::operator<<(_sha_data* block) {
  std::memmove(m_pLast, &block->last, sizeof(_sha_packet));
  m_code = block->code;
  if (m_pData != nullptr) m_pData->code = block->code;
  std::memmove(m_pIndex, block->index, sizeof(_sha_index) * sha::kLevelCount);
  return *this;
}

int TStockHogaModule::dummy(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy1(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy2(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy3(void*, void*, void*, void*, void*) { return 0; }
int TStockHogaModule::dummy4(void*, void*, void*, void*, void*) { return 0; }

void TStockHogaModule::LogWrite(const char* fmt, ...) {
  if (!m_bDebug) return;
  std::va_list args;
  va_start(args, fmt);
  sha::log::WriteV(fmt, args);
  va_end(args);
}
