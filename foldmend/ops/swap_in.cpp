#include "ops/swap_in.h"

#include <cstddef>

#include "folder/format.h"
#include "platform/fileio.h"

namespace foldmend {

namespace {

constexpr int kAsideTries = 5;
constexpr unsigned kAsideWaitMs = 500;

bool RenameWithRetries(OpContext& ctx, const std::string& from, const std::string& to) {
  for (int i = 0; i < kAsideTries; ++i) {
    if (FsRename(from, to)) return true;
    ctx.WaitMs(kAsideWaitMs);
  }
  return false;
}

// Puts the old files of places[0..n) back, the last first, stopping at the
// first that fails; true when all are back.
bool PutOldBack(const std::vector<Placement>& places, std::size_t n) {
  for (std::size_t i = n; i-- > 0;)
    if (!FsRename(places[i].aside, places[i].target)) return false;
  return true;
}

void RemoveLeftoverAside(const std::vector<Placement>& places) {
  for (const auto& p : places)
    if (FsExists(p.aside)) FsRemove(p.aside);
}

// Each old file aside in order. On the first failure: `moved` of them went.
bool MoveOldAside(OpContext& ctx, const std::vector<Placement>& places, std::size_t& moved) {
  for (moved = 0; moved < places.size(); ++moved)
    if (!RenameWithRetries(ctx, places[moved].target, places[moved].aside)) return false;
  return true;
}

bool RenameNewInPlace(const std::vector<Placement>& places) {
  for (const auto& p : places)
    if (!FsRename(p.fresh, p.target)) return false;
  return true;
}

// What a failed rename in place left under the targets goes back to its
// work name, the last first, where that name is free.
void ReturnNewToWorkNames(const std::vector<Placement>& places) {
  for (std::size_t i = places.size(); i-- > 0;)
    if (FsExists(places[i].target) && !FsExists(places[i].fresh))
      FsRename(places[i].target, places[i].fresh);
}

void RemoveAsideOnceCommitted(const std::vector<Placement>& places) {
  if (!FsSyncDir(DirPart(places.front().target))) return;
  for (const auto& p : places) FsRemove(p.aside);
}

}  // namespace

SwapResult SwapInRenamed(OpContext& ctx, const std::vector<Placement>& places, WorkFiles& work) {
  RemoveLeftoverAside(places);
  std::size_t moved = 0;
  if (!MoveOldAside(ctx, places, moved)) {
    SwapResult r{SwapResult::kNothingMoved, FsLastError()};
    work.Discard();
    if (moved > 0)
      r.outcome = PutOldBack(places, moved) ? SwapResult::kPutBack : SwapResult::kNotPutBack;
    return r;
  }
  if (!RenameNewInPlace(places)) {
    SwapResult r{SwapResult::kNotPutBack, FsLastError()};
    ReturnNewToWorkNames(places);
    if (PutOldBack(places, places.size())) {
      r.outcome = SwapResult::kPutBack;
      work.Discard();
    } else {
      work.Commit();
    }
    return r;
  }
  work.Commit();
  RemoveAsideOnceCommitted(places);
  return {};
}

SwapResult SwapInMoved(const Placement& place, WorkFiles& work) {
  if (!FsRename(place.target, place.aside)) {
    SwapResult r{SwapResult::kNothingMoved, FsLastError()};
    work.Discard();
    return r;
  }
  if (FsMove(place.fresh, place.target)) {
    work.Commit();
    FsSyncDir(DirPart(place.target));
    return {};
  }
  SwapResult r{SwapResult::kNotPutBack, FsLastError()};
  work.Commit();
  if (FsRename(place.aside, place.target)) r.outcome = SwapResult::kPutBack;
  return r;
}

}  // namespace foldmend
