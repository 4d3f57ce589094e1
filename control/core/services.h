// services.h - the three read-only service queries, over a service manager
// (platform/service_manager.h).
//
// ServiceQueries:
//   GetServiceStatus(name)      0 cannot tell, 1 not installed, 2 another
//                               state, 3 running, 4 stopped.
//   GetServiceConfigPath(name)  path, or "ERROR: Not Able To Open Service
//                               Manager" / "ERROR: Service Not Found" /
//                               "ERROR: Could Not Get Service Config".
//   GetServicePathForPID(pid)   path of the first active service of pid; else
//                               the text of the last failure ("Unable to open
//                               Service Control Manager", "Unable to open
//                               service: NAME", "Unable to query service"),
//                               or "".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/service_manager.h"

namespace control {

class ServiceQueries {
 public:
  explicit ServiceQueries(IServiceManager& scm) : scm_(scm) {}
  int GetServiceStatus(const std::string& name);
  std::string GetServiceConfigPath(const std::string& name);
  std::string GetServicePathForPID(std::uint32_t pid);

 private:
  IServiceManager& scm_;
};

}  // namespace control
