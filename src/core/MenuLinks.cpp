/*
 * Keeps one Links for the whole program, created on first use and replaced whole by set.
 */
#include "core/MenuLinks.h"

namespace MenuLinks {

namespace {
Links& links() {
  static Links l;
  return l;
}
}  // namespace

void set(const Links& l) { links() = l; }
const Links& get() { return links(); }

}  // namespace MenuLinks
