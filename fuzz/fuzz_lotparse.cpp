// Any bytes as a fetched lot page: decoded, cleaned and parsed into the
// record as after a fetch. Must never crash, hang, leak or run into
// undefined behaviour.
#include "capture/frmBrowserCapture.h"
#include "core/ModuleZQ.h"
#include "platform/sjis.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  frmBrowserCapture::parsePage(sjis::fromSjis(bytes));
  // The flattening on its own, on the raw text too.
  (void)frmBrowserCapture::pf_TagCut(QString::fromLatin1(bytes));
  return 0;
}
