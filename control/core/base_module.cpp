/*
 * Shared plumbing for module controllers: log lines go to the panel log under a module tag, and
 * the service status sets isService and the row's service image.
 */
#include "core/base_module.h"

#include "core/module_view.h"
#include "core/services.h"

namespace control {

tBaseModule::tBaseModule(const ModuleEnv& env, std::string tag) : env_(env), tag_(std::move(tag)) {}

void tBaseModule::AddLog(std::string_view module, std::string_view log, tLogType type) {
  // Qualified so the free logging function is called instead of recursing into this member
  // overload.
  control::AddLog(module, log, type);
}

void tBaseModule::AddLog(std::string_view log, tLogType type) { AddLog(tag_, log, type); }

void tBaseModule::CheckIsService(const std::string& service_name) {
  int status = env_.services.GetServiceStatus(service_name);
  // Any status other than 3 or 4 clears the flag.
  isService = status == 3 || status == 4;
  SetServiceButton(isService);
}

void tBaseModule::SetServiceButton(bool is_active) {
  env_.view.SetServiceImage(is_active ? kImageService : kImageNoService);
}

}  // namespace control
