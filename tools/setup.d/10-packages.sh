# Debian packages: the ones every build and test needs, and the Debian source
# lists that step 40 fetches SQLite's source package from.
packages=(
  g++ cmake ninja-build pkg-config git ca-certificates
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  g++-i686-linux-gnu qemu-user libc6-i386
  wine wine64 xvfb xauth imagemagick x11-utils
  fonts-dejavu-core fonts-wqy-microhei
  libsqlite3-dev sqlite3 libfreeimage-dev googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format clang-tidy dpkg-dev tcl
  bogofilter time
)
# Commands the demo, the benchmarks and tools/package call, with the Debian
# package that brings each: taken from the package only when the command is
# missing (a machine may have its own Node.js with npm, which Debian's npm
# package would conflict with).
commands=(bc:bc python3:python3 npm:npm msgfmt:gettext zip:zip)
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
for c in "${commands[@]}"; do
  command -v "${c%%:*}" >/dev/null 2>&1 || missing+=("${c#*:}")
done
# deb-src entries are needed for Debian's sqlite3 source package.
srclist=/etc/apt/sources.list.d/ostrel-deb-src.sources
if [ ! -f "$srclist" ]; then
  cat > "$srclist" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  say "installing: ${missing[*]:-(source lists only)}"
  apt_update
  if [ ${#missing[@]} -gt 0 ]; then apt_install "${missing[@]}"; fi
fi
