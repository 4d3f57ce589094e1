// Unique file names and the storing of correction requests.
//
//   UniqueName(t)   eight characters of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" that
//                   encode 40 bits: (year mod 100 * month * day * hour * minute *
//                   second) mod 2^32 as a big-endian 32-bit number followed by
//                   the byte (millisecond div 4), 5 bits at a time from the low
//                   bits of the last byte upwards, each new character in front
//   UniqueNameValue(t) / EncodeUniqueName(value)  the 40-bit value and its
//                   eight characters
//   StoreCorrectionRequest(dir, lines)  creates `dir` when missing and writes
//                   the lines (each + CR LF) into a new file <name>.CNM there,
//                   which appears under that name only whole and committed to
//                   the disk (WriteNewFile), so that a batch of another host
//                   never reads it cut short or while it is held open. The name starts at
//                   UniqueName(Now()); when a file of that name exists the next value of the 40-bit
//                   space (wrapping to 0) is tried at once, so requests coming faster than the
//                   clock's 4 ms steps, or in a second whose time product is 0 (which leaves 250
//                   names), are all kept and none waits. Up to 10 attempts whose file cannot be
//                   created or written; returns the path or "" when every
//                   attempt failed. Never throws for file errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace chaffguard {

std::string UniqueName(const LocalDateTime& t);
uint64_t UniqueNameValue(const LocalDateTime& t);
std::string EncodeUniqueName(uint64_t value);

std::string StoreCorrectionRequest(const std::string& dir, const std::vector<std::string>& lines);

}  // namespace chaffguard
