# SQLite for every target (native included), compiled from the amalgamation
# made of Debian's sqlite3 source package; a stamp holds the options each copy
# was compiled with.
sqlite_amalgamation() {
  local src="$cache/src/sqlite3"
  [ -f "$src/sqlite3.c" ] && return 0
  say "fetching Debian's sqlite3 source package"
  rm -rf "$src" && mkdir -p "$src"
  local log="$cache/build/sqlite-source.log"
  if ! ( cd "$src" && apt-get source -qq sqlite3 ) >"$log" 2>&1; then
    cat "$log" >&2
    say "apt-get source sqlite3 failed (a deb-src entry and network access are needed)"
    exit 1
  fi
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -n1)
  [ -n "$dir" ] || { cat "$log" >&2; say "apt-get source sqlite3 gave no source tree"; exit 1; }
  say "making the SQLite amalgamation"
  if ! ( cd "$dir" && ./configure --disable-tcl && make -j "$jobs" sqlite3.c ) >"$log" 2>&1; then
    cat "$log" >&2
    say "making the SQLite amalgamation failed"
    exit 1
  fi
  cp "$dir/sqlite3.c" "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$src/"
  rm -rf "$dir" "$src"/*.orig.tar.* "$src"/*.debian.tar.* "$src"/*.dsc "$log"
}
# One set of options for every target, so the native build (its tests and
# benchmarks) runs the SQLite the Windows programs ship with: no memory
# statistics (a lock on every allocation), no shared cache, no extension
# loading, no deprecated interfaces. Changing them rebuilds every copy.
sqlite_options=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE
  -DSQLITE_LIKE_DOESNT_MATCH_BLOBS)
build_sqlite() {  # [--shared] triple C-compiler archiver [extra flags...]
  local so=
  if [ "$1" = --shared ]; then so=yes; shift; fi
  local triple=$1 cc=$2 ar=$3
  shift 3
  local prefix="$cache/$triple"
  local stamp="$prefix/lib/.sqlite-options" want="${sqlite_options[*]} $*"
  if [ -f "$prefix/lib/libsqlite3.a" ] && { [ -z "$so" ] || [ -f "$prefix/lib/libsqlite3.so" ]; } &&
     [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
    return 0
  fi
  sqlite_amalgamation
  say "compiling SQLite for $triple"
  mkdir -p "$prefix/lib" "$prefix/include" "$cache/build"
  rm -f "$stamp" "$prefix/lib/libsqlite3.a"
  "$cc" "${sqlite_options[@]}" "$@" \
    -c "$cache/src/sqlite3/sqlite3.c" -o "$cache/build/sqlite3-$triple.o" \
    || { say "compiling SQLite for $triple failed"; exit 1; }
  "$ar" rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite3-$triple.o"
  if [ -n "$so" ]; then
    "$cc" -shared "$@" -Wl,-soname,libsqlite3.so.0 "$cache/build/sqlite3-$triple.o" \
      -o "$prefix/lib/libsqlite3.so.0" \
      || { say "linking the shared SQLite for $triple failed"; exit 1; }
    ln -sf libsqlite3.so.0 "$prefix/lib/libsqlite3.so"
  fi
  rm -f "$cache/build/sqlite3-$triple.o"
  cp "$cache/src/sqlite3/sqlite3.h" "$cache/src/sqlite3/sqlite3ext.h" "$prefix/include/"
  printf '%s' "$want" >"$stamp"
}

build_sqlite x86_64-w64-mingw32 x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ar
build_sqlite i686-w64-mingw32 i686-w64-mingw32-gcc-posix i686-w64-mingw32-ar
# Linux (native and 32-bit): a shared library as well, so that a program and
# the plug-in it loads share one SQLite (two copies in one process do not see
# each other's file locks).
build_sqlite --shared x86_64-linux-gnu gcc ar -fPIC
build_sqlite --shared i686-linux-gnu i686-linux-gnu-gcc i686-linux-gnu-ar -fPIC
# The GoogleTest builds step 30 started.
for pid in "${gtest_pids[@]}"; do
  wait "$pid" || { say "a GoogleTest build failed"; exit 1; }
done
