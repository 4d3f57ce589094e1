// message_ids.h - N_(id) marks a message id that is translated later, where
// it is looked up (the catalogue check collects the literals of both _() and
// N_() calls).
#pragma once

namespace control {

constexpr const char* N_(const char* id) { return id; }

}  // namespace control
