/*
 * No window is made here, so window_ stays 0 and Handle() gives "".
 */
#include "platform/owner_window.h"

namespace cg_host {

OwnerWindow::OwnerWindow() = default;
OwnerWindow::~OwnerWindow() = default;

}  // namespace cg_host
