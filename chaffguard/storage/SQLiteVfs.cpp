/*
 * Registers a SQLite VFS layered over the default one that holds back consecutive writes to main
 * rollback journals in a per-journal buffer and hands them to the base file as one larger write.
 * Open wraps named main journals in JournalFile and named main databases in DbFile, and places the
 * base layer's file after that header in the same block; every other file goes straight to the
 * base VFS. A journal writes its held run before any other operation on itself. Before its
 * database is written, synced, truncated, unlocked, closed, controlled or given a shared-memory
 * map, lock or unmap call, every journal named as that database plus "-journal" writes its run;
 * those journals are found through a global list of holding journals guarded by g_held_mutex.
 * JournalVfsName registers the layer and must run before its name is given to SQLite.
 */
#include "storage/SQLiteVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace chaffguard {

namespace {

// Name under which the layer is registered and later looked up again by JournalVfsName and
// UnregisterJournalVfs.
constexpr char kVfsName[] = "chaffguard";
constexpr char kJournalSuffix[] = "-journal";
// The base layers write at most 128 KiB - 1 bytes per call (the unix layer
// cuts larger sizes): a held run is written before it would grow past 64 KiB.
constexpr int kMaxHeldBytes = 64 << 10;

// g_vfs is the registered layer; g_base is the VFS every call is forwarded to, set when the layer
// is registered.
sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;
// Serializes registration and unregistration.
std::mutex g_register_mutex;

// A journal file: the base layer's file follows the header in the same block.
struct JournalFile {
  sqlite3_file head;  // pMethods = kJournalMethods
  // The base layer's file, which RealOf places right after this header in the same block.
  sqlite3_file* real;
  const char* name;  // "<database>-journal", valid until the file is closed
  // Length of the database name at the start of `name` (the name without "-journal"); for
  // "x.db-journal" it is 4, and (size_t)-1 when the suffix is missing, so the journal matches no
  // database.
  size_t db_name_size;
  // Held-back writes: one contiguous run starting at `held_at`.
  unsigned char* held;
  // held_size bytes are in use out of held_capacity allocated; the buffer grows through
  // sqlite3_realloc and is freed on close.
  int held_size;
  int held_capacity;
  // File offset of the first held byte; it is meaningful only while held_size > 0.
  sqlite3_int64 held_at;
  // Its links in the list of journals that hold writes (Holding...).
  bool holding;
  JournalFile* prev_holding;
  JournalFile* next_holding;
};

// A database file, only watched: before it is written, synced, cut, unlocked
// or controlled, its journals write what they hold.
struct DbFile {
  sqlite3_file head;  // pMethods = kDbMethods
  sqlite3_file* real;
  // Database path as passed to xOpen; it is compared byte for byte with the prefix of each holding
  // journal's name.
  const char* name;
};

// Journals that hold writes, linked through their own fields, newest first:
// adding one never allocates, and nothing is left to free when the library is
// unloaded. The mutex guards the list and every journal's held run, as a
// database connection of another thread may write it out.
std::mutex g_held_mutex;
// Head of the doubly linked holding list; nullptr when no journal holds anything.
JournalFile* g_first_holding = nullptr;

// With g_held_mutex held.
void StartHolding(JournalFile* j) {
  // A journal already on the list is not linked twice.
  if (j->holding) return;
  j->holding = true;
  j->prev_holding = nullptr;
  // Inserted at the head in constant time, so the list is newest first.
  j->next_holding = g_first_holding;
  if (g_first_holding) g_first_holding->prev_holding = j;
  g_first_holding = j;
}

// With g_held_mutex held.
void StopHolding(JournalFile* j) {
  if (!j->holding) return;
  (j->prev_holding ? j->prev_holding->next_holding : g_first_holding) = j->next_holding;
  if (j->next_holding) j->next_holding->prev_holding = j->prev_holding;
  j->holding = false;
  // The links are cleared so the journal carries no pointers into the list once it is off it.
  j->prev_holding = j->next_holding = nullptr;
}

JournalFile* AsJournal(sqlite3_file* f) { return reinterpret_cast<JournalFile*>(f); }
DbFile* AsDb(sqlite3_file* f) { return reinterpret_cast<DbFile*>(f); }

// With g_held_mutex held. On failure the run stays held (and is tried again by
// the next operation), so no journal byte is ever lost silently.
int WriteHeldLocked(JournalFile* j) {
  if (j->held_size == 0) return SQLITE_OK;
  // The whole run goes to the base layer in a single write at held_at.
  const int rc = j->real->pMethods->xWrite(j->real, j->held, j->held_size, j->held_at);
  if (rc != SQLITE_OK) return rc;
  // The run is emptied and unlinked only after the write succeeds.
  j->held_size = 0;
  StopHolding(j);
  return SQLITE_OK;
}

int WriteHeld(JournalFile* j) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  return WriteHeldLocked(j);
}

// Everything the journals of database `db_name` hold.
int WriteHeldFor(const char* db_name) {
  if (!db_name) return SQLITE_OK;
  std::lock_guard<std::mutex> lock(g_held_mutex);
  // Returns at once when no journal holds anything, without measuring the name.
  if (!g_first_holding) return SQLITE_OK;
  const size_t size = std::strlen(db_name);
  for (JournalFile *j = g_first_holding, *next; j; j = next) {
    next = j->next_holding;  // a written journal leaves the list
    // A journal matches only when its name is exactly `db_name` followed by "-journal"; a
    // db_name_size of (size_t)-1 never matches.
    if (j->db_name_size != size || std::memcmp(j->name, db_name, size) != 0) continue;
    // The first failure stops the scan, and the journals not yet reached keep their runs.
    if (int rc = WriteHeldLocked(j); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

bool Hold(JournalFile* j, const void* data, int amount, sqlite3_int64 offset) {
  // Capacity at least doubles, so many small appends cost few reallocations; with 4096 held in
  // 4096 bytes and 512 more, capacity becomes max(4608, 8192) = 8192.
  if (j->held_size + amount > j->held_capacity) {
    const int capacity = std::max(j->held_size + amount, 2 * j->held_capacity);
    auto* grown = static_cast<unsigned char*>(sqlite3_realloc(j->held, capacity));
    // On allocation failure nothing changes, and the caller writes the data directly instead.
    if (!grown) return false;
    j->held = grown;
    j->held_capacity = capacity;
  }
  // The first byte of a new run fixes the run's offset and puts the journal on the holding list.
  if (j->held_size == 0) {
    j->held_at = offset;
    StartHolding(j);
  }
  std::memcpy(j->held + j->held_size, data, static_cast<size_t>(amount));
  j->held_size += amount;
  return true;
}

// ---- journal methods --------------------------------------------------

int JournalWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  JournalFile* j = AsJournal(f);
  std::lock_guard<std::mutex> lock(g_held_mutex);
  // A write extends the run only if it starts exactly where the run ends; with a run at 512 of
  // 1024 bytes, a write at 1536 follows and one at 2048 does not.
  const bool follows = j->held_size > 0 && offset == j->held_at + j->held_size;
  // A gap, an overlap, or a run that would pass kMaxHeldBytes writes the current run first, so the
  // held bytes stay one contiguous range no larger than kMaxHeldBytes.
  if (!follows || j->held_size + amount > kMaxHeldBytes) {
    if (int rc = WriteHeldLocked(j); rc != SQLITE_OK) return rc;
  }
  // A write larger than kMaxHeldBytes, or one that cannot be buffered, falls through to a direct
  // write.
  if (amount <= kMaxHeldBytes && Hold(j, data, amount, offset)) return SQLITE_OK;
  // If the run was kept above because this write followed it, but Hold could not grow the buffer,
  // the run must reach the file before this write to keep the order on disk.
  if (int rc = WriteHeldLocked(j); rc != SQLITE_OK) return rc;
  return j->real->pMethods->xWrite(j->real, data, amount, offset);
}

int JournalClose(sqlite3_file* f) {
  JournalFile* j = AsJournal(f);
  int held_rc = WriteHeld(j);
  if (held_rc != SQLITE_OK) {
    // Closed regardless: the run is dropped, and the failure reported.
    std::lock_guard<std::mutex> lock(g_held_mutex);
    StopHolding(j);
  }
  const int rc = j->real->pMethods->xClose(j->real);
  // Freed after the base close; held is set to nullptr so the struct keeps no pointer to freed
  // memory.
  sqlite3_free(j->held);
  j->held = nullptr;
  // A failure writing the held run is reported ahead of the close result.
  return held_rc != SQLITE_OK ? held_rc : rc;
}

// Every other journal operation writes what is held first.
template <typename Call>
int AfterHeld(sqlite3_file* f, Call call) {
  // Used by every journal method except write, close, sector size and device characteristics,
  // which reach the base layer without writing the run.
  JournalFile* j = AsJournal(f);
  if (int rc = WriteHeld(j); rc != SQLITE_OK) return rc;
  return call(j->real);
}

int JournalRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  // A read must see bytes written earlier, so the held run goes to the file before the base read.
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xRead(r, out, amount, offset); });
}
int JournalTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xTruncate(r, size); });
}
int JournalSync(sqlite3_file* f, int flags) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xSync(r, flags); });
}
int JournalFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xFileSize(r, size); });
}
int JournalLock(sqlite3_file* f, int level) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xLock(r, level); });
}
int JournalUnlock(sqlite3_file* f, int level) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xUnlock(r, level); });
}
int JournalCheckReservedLock(sqlite3_file* f, int* out) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xCheckReservedLock(r, out); });
}
int JournalFileControl(sqlite3_file* f, int op, void* arg) {
  return AfterHeld(f, [&](sqlite3_file* r) { return r->pMethods->xFileControl(r, op, arg); });
}
// Sector size and device characteristics are asked of the base file directly; the held run is not
// written for them.
int JournalSectorSize(sqlite3_file* f) {
  sqlite3_file* r = AsJournal(f)->real;
  return r->pMethods->xSectorSize(r);
}
int JournalDeviceCharacteristics(sqlite3_file* f) {
  sqlite3_file* r = AsJournal(f)->real;
  return r->pMethods->xDeviceCharacteristics(r);
}

// Version 1 table: the shared-memory and fetch slots stay null.
const sqlite3_io_methods kJournalMethods = {
    1,  // no shared memory, no memory mapping: journals use neither
    JournalClose,
    JournalRead,
    JournalWrite,
    JournalTruncate,
    JournalSync,
    JournalFileSize,
    JournalLock,
    JournalUnlock,
    JournalCheckReservedLock,
    JournalFileControl,
    JournalSectorSize,
    JournalDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- database methods -------------------------------------------------

// A database operation after which the journals' bytes must be in the file.
template <typename Call>
int AfterJournals(sqlite3_file* f, Call call) {
  DbFile* d = AsDb(f);
  // Writes every journal of this database before the call, so the base layer receives the journal
  // bytes before the database file changes or is synced, truncated or unlocked.
  if (int rc = WriteHeldFor(d->name); rc != SQLITE_OK) return rc;
  return call(d->real);
}

sqlite3_file* RealDb(sqlite3_file* f) { return AsDb(f)->real; }

int DbClose(sqlite3_file* f) {
  // Runs before the base close, and the base file is closed even if writing the journals failed;
  // that failure is the one returned.
  const int held_rc = WriteHeldFor(AsDb(f)->name);
  sqlite3_file* r = RealDb(f);
  const int rc = r->pMethods->xClose(r);
  return held_rc != SQLITE_OK ? held_rc : rc;
}
// Reads, file size, locks, reserved-lock checks, sector size, device characteristics, the
// shared-memory barrier and fetches go straight to the base file without writing any journal.
int DbRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xRead(r, out, amount, offset);
}
int DbWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  return AfterJournals(
      f, [&](sqlite3_file* r) { return r->pMethods->xWrite(r, data, amount, offset); });
}
int DbTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return AfterJournals(f, [&](sqlite3_file* r) { return r->pMethods->xTruncate(r, size); });
}
int DbSync(sqlite3_file* f, int flags) {
  return AfterJournals(f, [&](sqlite3_file* r) { return r->pMethods->xSync(r, flags); });
}
int DbFileSize(sqlite3_file* f, sqlite3_int64* size) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xFileSize(r, size);
}
int DbLock(sqlite3_file* f, int level) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xLock(r, level);
}
int DbUnlock(sqlite3_file* f, int level) {
  return AfterJournals(f, [&](sqlite3_file* r) { return r->pMethods->xUnlock(r, level); });
}
int DbCheckReservedLock(sqlite3_file* f, int* out) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xCheckReservedLock(r, out);
}
int DbFileControl(sqlite3_file* f, int op, void* arg) {
  return AfterJournals(f, [&](sqlite3_file* r) { return r->pMethods->xFileControl(r, op, arg); });
}
int DbSectorSize(sqlite3_file* f) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xSectorSize(r);
}
int DbDeviceCharacteristics(sqlite3_file* f) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xDeviceCharacteristics(r);
}
int DbShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return AfterJournals(
      f, [&](sqlite3_file* r) { return r->pMethods->xShmMap(r, page, size, extend, out); });
}
int DbShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return AfterJournals(f,
                       [&](sqlite3_file* r) { return r->pMethods->xShmLock(r, offset, n, flags); });
}
void DbShmBarrier(sqlite3_file* f) {
  sqlite3_file* r = RealDb(f);
  r->pMethods->xShmBarrier(r);
}
int DbShmUnmap(sqlite3_file* f, int remove) {
  return AfterJournals(f, [&](sqlite3_file* r) { return r->pMethods->xShmUnmap(r, remove); });
}
int DbFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xFetch(r, offset, amount, out);
}
int DbUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  sqlite3_file* r = RealDb(f);
  return r->pMethods->xUnfetch(r, offset, p);
}

// Offers exactly the methods of the base layer's version.
sqlite3_io_methods DbMethodsFor(int version) {
  // Zero-initialized, so every slot above the chosen version stays null.
  sqlite3_io_methods m{};
  // Versions above 3 are capped at 3, as only methods up to xUnfetch are wrapped.
  m.iVersion = std::min(version, 3);
  m.xClose = DbClose;
  m.xRead = DbRead;
  m.xWrite = DbWrite;
  m.xTruncate = DbTruncate;
  m.xSync = DbSync;
  m.xFileSize = DbFileSize;
  m.xLock = DbLock;
  m.xUnlock = DbUnlock;
  m.xCheckReservedLock = DbCheckReservedLock;
  m.xFileControl = DbFileControl;
  m.xSectorSize = DbSectorSize;
  m.xDeviceCharacteristics = DbDeviceCharacteristics;
  if (m.iVersion >= 2) {
    m.xShmMap = DbShmMap;
    m.xShmLock = DbShmLock;
    m.xShmBarrier = DbShmBarrier;
    m.xShmUnmap = DbShmUnmap;
  }
  if (m.iVersion >= 3) {
    m.xFetch = DbFetch;
    m.xUnfetch = DbUnfetch;
  }
  return m;
}
// One table per base version from 0 to 3; OpenDb picks the table matching the base file's
// iVersion.
const sqlite3_io_methods kDbMethods[4] = {DbMethodsFor(0), DbMethodsFor(1), DbMethodsFor(2),
                                          DbMethodsFor(3)};

// ---- the layer --------------------------------------------------------

int HeaderSize() {
  // The base layer's file is placed after our header at an 8-byte boundary.
  const size_t header = std::max(sizeof(JournalFile), sizeof(DbFile));
  // Rounds up to a multiple of 8; a 60-byte header becomes 64.
  return static_cast<int>((header + 7) & ~static_cast<size_t>(7));
}

sqlite3_file* RealOf(sqlite3_file* file) {
  // The same offset serves both kinds of file, since HeaderSize covers the larger of the two
  // structs.
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + HeaderSize());
}

bool EndsWith(const char* name, const char* suffix) {
  const size_t n = std::strlen(name), s = std::strlen(suffix);
  return n >= s && std::memcmp(name + n - s, suffix, s) == 0;
}

int OpenDb(const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* d = AsDb(file);
  // Zeroed first so that every field is defined even when the base open fails.
  std::memset(d, 0, sizeof *d);
  d->real = RealOf(file);
  // Only the pointer is kept, so comparisons in WriteHeldFor depend on this name staying valid
  // while the file is open.
  d->name = name;
  const int rc = g_base->xOpen(g_base, name, d->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    // If the base layer set pMethods despite failing, its file is closed here.
    if (d->real->pMethods) d->real->pMethods->xClose(d->real);
    return rc;
  }
  // The base file's version, clamped to 0–3, selects the table, so SQLite is offered exactly the
  // methods the base file has.
  d->head.pMethods = &kDbMethods[std::clamp(d->real->pMethods->iVersion, 0, 3)];
  return SQLITE_OK;
}

int OpenJournal(const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* j = AsJournal(file);
  std::memset(j, 0, sizeof *j);
  j->real = RealOf(file);
  j->name = name;
  j->db_name_size = EndsWith(name, kJournalSuffix) ? std::strlen(name) - std::strlen(kJournalSuffix)
                                                   : static_cast<size_t>(-1);
  int rc = SQLITE_CANTOPEN;
  int exists = 0;
  // When creation is asked and the journal already exists, it is first opened without
  // SQLITE_OPEN_CREATE.
  if ((flags & SQLITE_OPEN_CREATE) &&
      g_base->xAccess(g_base, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists) {
    rc = g_base->xOpen(g_base, name, j->real, flags & ~SQLITE_OPEN_CREATE, out_flags);
    if (rc != SQLITE_OK && j->real->pMethods) j->real->pMethods->xClose(j->real);
    // Removed in the meantime, or not to be opened without creating: as asked.
    if (rc != SQLITE_OK) std::memset(j->real, 0, static_cast<size_t>(g_base->szOsFile));
  }
  // Reached when the journal did not exist, creation was not asked, or the first attempt failed;
  // the open then uses the caller's flags unchanged.
  if (rc != SQLITE_OK) {
    rc = g_base->xOpen(g_base, name, j->real, flags, out_flags);
    if (rc != SQLITE_OK) {
      if (j->real->pMethods) j->real->pMethods->xClose(j->real);
      return rc;
    }
  }
  j->head.pMethods = &kJournalMethods;
  return SQLITE_OK;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  // Only named main journals and main databases are wrapped; every other file, and any file opened
  // without a name, is the base file itself at the start of the block.
  if (name && (flags & SQLITE_OPEN_MAIN_JOURNAL)) return OpenJournal(name, file, flags, out_flags);
  if (name && (flags & SQLITE_OPEN_MAIN_DB)) return OpenDb(name, file, flags, out_flags);
  return g_base->xOpen(g_base, name, file, flags, out_flags);
}

// This and the remaining VFS methods forward to the base VFS unchanged.
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_base->xDelete(g_base, name, sync_dir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base->xFullPathname(g_base, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_base->xDlError(g_base, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return g_base->xDlSym(g_base, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { g_base->xDlClose(g_base, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_base->xRandomness(g_base, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_base->xSleep(g_base, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  // A base VFS without xGetLastError reports 0.
  return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  // iVersion is checked first because a version-1 VFS struct has no xCurrentTimeInt64 slot.
  if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64)
    return g_base->xCurrentTimeInt64(g_base, out);
  double days = 0;
  const int rc = g_base->xCurrentTime(g_base, &days);
  *out = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

}  // namespace

const char* JournalVfsName() {
  std::lock_guard<std::mutex> lock(g_register_mutex);
  // Already registered: the name is returned without rebuilding g_vfs.
  if (sqlite3_vfs_find(kVfsName)) return kVfsName;
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (!base) return nullptr;  // SQLite chooses its default then
  g_base = base;
  g_vfs = sqlite3_vfs{};
  // Version 2, so xCurrentTimeInt64 is offered and the slots of later versions stay null.
  g_vfs.iVersion = 2;
  // Each file block holds the layer's header followed by the base layer's file.
  g_vfs.szOsFile = HeaderSize() + base->szOsFile;
  g_vfs.mxPathname = base->mxPathname;
  g_vfs.zName = kVfsName;
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  g_vfs.xDlOpen = DlOpen;
  g_vfs.xDlError = DlError;
  g_vfs.xDlSym = DlSym;
  g_vfs.xDlClose = DlClose;
  g_vfs.xRandomness = Randomness;
  g_vfs.xSleep = Sleep;
  g_vfs.xCurrentTime = CurrentTime;
  g_vfs.xGetLastError = GetLastError;
  g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // The second argument 0 registers the layer without making it the default VFS.
  if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
  return kVfsName;
}

void UnregisterJournalVfs() {
  std::lock_guard<std::mutex> lock(g_register_mutex);
  // Unregisters only while the registered name still belongs to this layer's struct.
  if (sqlite3_vfs_find(kVfsName) == &g_vfs) sqlite3_vfs_unregister(&g_vfs);
}

}  // namespace chaffguard
