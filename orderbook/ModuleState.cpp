// Construction and destruction of a module's state, and its log switch.
#include "orderbook/ModuleState.h"

#include <cstdlib>
#include <new>

#include "base/Link.h"
#include "base/Log.h"
#include "base/Platform.h"
#include "orderbook/OwnedBlock.h"

namespace sha {

ModuleState::ModuleState(int code)
    : m_external(false),
      m_pCancelList(new (std::nothrow) TzList),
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
      m_pIoList(new (std::nothrow) TzList),
      m_pIoHandleList(new (std::nothrow) TzList),
      m_bDebug(false) {
  // Fresh reserved pages are already zero: the levels start cleared without
  // being written, so an idle module costs only the page holding the code.
  // A list or the block that could not be had leaves the module unusable
  // (IsUsable), and its maker deletes it: running out of memory is a
  // refusal, never an exception.
  // The levels' marks come behind the block, in its last page.
  m_pData = static_cast<_sha_data*>(
      platform::ReserveZeroed(sizeof(book::OwnedBlock)));
  if (m_pData == nullptr) return;
  if (!link::BindBlock(m_pData)) {
    platform::ReleaseReserved(m_pData, sizeof(book::OwnedBlock));
    m_pData = nullptr;
    return;
  }
  m_pData->code = code;
  m_pLast = &m_pData->last;
  m_pIndex = m_pData->index;
}

ModuleState::ModuleState(_sha_data* block)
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

ModuleState::~ModuleState() {
  if (m_external) return;
  if (m_pData != nullptr) {
    link::UnbindBlock(m_pData);
    platform::ReleaseReserved(m_pData, sizeof(book::OwnedBlock));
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

namespace book {

bool IsUsable(const ModuleState& m) {
  if (m.m_external) return m.m_pIndex != nullptr;
  return m.m_pData != nullptr && m.m_pCancelList != nullptr &&
         m.m_pCancelList->Valid() && m.m_pIoList != nullptr &&
         m.m_pIoList->Valid() && m.m_pIoHandleList != nullptr &&
         m.m_pIoHandleList->Valid();
}

void LogV(const ModuleState& m, const char* fmt, std::va_list args) {
  if (m.m_bDebug) log::WriteV(fmt, args);
}

void Log(const ModuleState& m, const char* fmt, ...) {
  if (!m.m_bDebug) return;
  std::va_list args;
  va_start(args, fmt);
  log::WriteV(fmt, args);
  va_end(args);
}

}  // namespace book
}  // namespace sha
