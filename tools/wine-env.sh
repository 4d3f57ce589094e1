# Sourced by the Wine tools: one Wine prefix and one headless X display per
# cache folder, shared by every Windows program the build runs.
#   OSTREL_CACHE   cache folder (default: .cache in the repository)
#   WINEPREFIX     overrides the prefix (default: $OSTREL_CACHE/wine)
#   OSTREL_DISPLAY X display number for Xvfb (default 71)
# Sets no shell options: they are its caller's.
_ostrel_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
_ostrel_cache=${OSTREL_CACHE:-$_ostrel_repo/.cache}
mkdir -p "$_ostrel_cache"
_ostrel_cache=$(cd "$_ostrel_cache" && pwd -P)
export WINEPREFIX=${WINEPREFIX:-$_ostrel_cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
# Every program starts through the 64-bit loader, called directly: Debian's
# 'wine' launcher tries the 32-bit loader first whenever wine32:i386 is
# installed, and where the kernel refuses 32-bit code (and the 32-bit loader
# runs under qemu-i386) that costs each 64-bit program about 40 s before it
# starts. A 32-bit program given to the 64-bit loader is handed on to the
# 32-bit one (WINELOADER minus its "64"), so one command serves both.
if [ -x /usr/lib/wine/wine64 ]; then
  ostrel_wine=/usr/lib/wine/wine64
  export WINELOADER=${WINELOADER:-$ostrel_wine}
else
  ostrel_wine=wine
fi
# The 32-bit loader under qemu-i386 (tools/setup's binfmt_misc entry) cannot
# map Wine's shared user data unless qemu reserves the 32-bit address space
# up to there; a kernel that runs 32-bit code ignores this.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}
_ostrel_disp=${OSTREL_DISPLAY:-71}
export DISPLAY=:$_ostrel_disp
# The process id of the Xvfb these tools started (ended by id, never by name).
_ostrel_xvfb_pid="$_ostrel_cache/xvfb.$_ostrel_disp.pid"

# Starts the shared Xvfb unless it runs already.
ostrel_xvfb() {
  if [ -e "/tmp/.X11-unix/X$_ostrel_disp" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  # A stale lock (its server gone) is removed; a live server that did not
  # answer in time is left alone and waited for.
  local held
  held=$({ tr -dc '0-9' < "/tmp/.X$_ostrel_disp-lock"; } 2>/dev/null || true)
  if [ -n "$held" ] && [ "$(cat "/proc/$held/comm" 2>/dev/null)" = Xvfb ]; then
    local j
    for j in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    echo "wine-env: the Xvfb on :$_ostrel_disp (id $held) does not answer" >&2
    return 1
  fi
  rm -f "/tmp/.X$_ostrel_disp-lock" "/tmp/.X11-unix/X$_ostrel_disp"
  setsid Xvfb ":$_ostrel_disp" -screen 0 1024x768x24 -nolisten tcp \
    </dev/null >/dev/null 2>&1 &
  local i
  local xvfb=$!
  for i in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then
      # Our own server's id: the one started here, or, when setsid forked,
      # the one in the server's lock file.
      local ours=$xvfb
      if [ "$(cat "/proc/$ours/comm" 2>/dev/null)" != Xvfb ]; then
        ours=$({ tr -dc '0-9' < "/tmp/.X$_ostrel_disp-lock"; } 2>/dev/null || true)
      fi
      if [ -n "$ours" ]; then echo "$ours" > "$_ostrel_xvfb_pid"; fi
      return 0
    fi
    sleep 0.1
  done
  echo "wine-env: Xvfb did not start on :$_ostrel_disp" >&2
  return 1
}

# Keeps a persistent wineserver and Wine's background programs running, all
# detached from any pipe (a first 'wine' call whose output is captured would
# otherwise hand that pipe to services.exe and friends, and hang the reader).
# Whether this prefix's services.exe runs (another prefix's, of another
# checkout on the same machine, does not count: its Wine is not this one's).
ostrel_prefix_services_up() {
  local pid
  for pid in $(pgrep -f 'services.exe' 2>/dev/null); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      return 0
    fi
  done
  return 1
}

ostrel_wine_up() {
  ostrel_xvfb || return 1
  wineserver -p </dev/null >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/.ostrel-up.$(cat /proc/sys/kernel/random/boot_id)" ] \
     || ! ostrel_prefix_services_up; then
    timeout 120 "$ostrel_wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX"/.ostrel-up.*
    touch "$WINEPREFIX/.ostrel-up.$(cat /proc/sys/kernel/random/boot_id)"
  fi
}
