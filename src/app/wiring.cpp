#include "app/wiring.h"

#include "capture/frmBrowser.h"
#include "core/MenuLinks.h"
#include "masters/ListHandOff.h"
#include "masters/frmUser.h"
#include "masters/frmZQ一覧表.h"
#include "masters/frm装備選択.h"
#include "platform/forms.h"
#include "printing/PrintAll.h"

namespace app {

void wireForms() {
  MenuLinks::Links links;
  links.browser = [] { forms::FormInstance<frmBrowser>::instance()->showModeless(); };
  links.list = [] { forms::FormInstance<frmZQ一覧表>::instance()->showModeless(); };
  // A second request brings the open settings window forward, restored
  // when it was minimised; it is not loaded anew.
  links.user = [] {
    frmUser* f = forms::FormInstance<frmUser>::instance();
    if (f->isMinimized()) f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
    f->showModeless();
  };
  links.soubi = [] { forms::FormInstance<frm装備選択>::instance()->showModal(); };
  MenuLinks::set(links);

  // The estimate list hands its rows to the list printer.
  ListHandOff::setPrintAll([] { forms::FormInstance<PrintAll>::instance()->showModal(); });
}

}  // namespace app
