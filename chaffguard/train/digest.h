// Message digests for the learning record: SHA-256 of a message's bytes as
// 64 lower-case hex digits. The same bytes give the same digest on every
// platform and in every run.
#pragma once

#include <string>
#include <string_view>

namespace chaffguard::train {

std::string Sha256Hex(std::string_view bytes);

}  // namespace chaffguard::train
