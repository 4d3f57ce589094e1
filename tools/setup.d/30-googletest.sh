# GoogleTest for the cross targets (win64, win32, linux32), built from
# Debian's googletest sources into $cache/<triple> once (.gtest-ok marks it).
build_gtest() {   # flavour triple
  local flavour=$1 triple=$2
  local prefix="$cache/$triple"
  [ -f "$prefix/.gtest-ok" ] && return 0
  say "building GoogleTest for $triple"
  rm -rf "$cache/build/gtest-$triple"
  local log="$cache/build/gtest-$triple.log"
  if ! { cmake -S /usr/src/googletest -B "$cache/build/gtest-$triple" -G Ninja \
           -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$flavour.cmake" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
           -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
         && cmake --build "$cache/build/gtest-$triple" -j "$jobs" \
         && cmake --install "$cache/build/gtest-$triple"; } >"$log" 2>&1; then
    cat "$log" >&2
    say "building GoogleTest for $triple failed"
    return 1
  fi
  rm -rf "$cache/build/gtest-$triple" "$log"
  touch "$prefix/.gtest-ok"
}

# The three builds run in the background, beside the SQLite builds of step
# 40, which waits for them (their process ids are in gtest_pids).
gtest_pids=()
build_gtest win64 x86_64-w64-mingw32 & gtest_pids+=($!)
build_gtest win32 i686-w64-mingw32 & gtest_pids+=($!)
build_gtest linux32 i686-linux-gnu & gtest_pids+=($!)
