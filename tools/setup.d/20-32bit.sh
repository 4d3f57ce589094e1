# 32-bit code: run by the kernel, or emulated; then the 32-bit Wine.
# Decided by a tiny static 32-bit program that prints uname's machine: a
# kernel that runs 32-bit code says "x86_64"; qemu-i386 says "i686"; a kernel
# that refuses 32-bit code without an emulator entry does not start it. The
# answer goes to $cache/kernel-runs-32bit (yes/no) for tools/test and
# tools/package. Where the kernel refuses, 32-bit code is emulated: the
# binfmt_misc file system mounted, an i386 entry for qemu-i386, and then
# Debian's 32-bit Wine (wine32:i386), which the Wine tools reach only for
# 32-bit programs (tools/wine-env.sh calls the 64-bit loader directly).
probe="$cache/build/probe32"
mkdir -p "$cache/build"
printf '#include <stdio.h>\n#include <sys/utsname.h>\nint main(void) { struct utsname u; if (uname(&u) != 0) return 2; puts(u.machine); return sizeof(void*) == 4 ? 0 : 1; }\n' > "$probe.c"
if ! i686-linux-gnu-gcc -static -O1 "$probe.c" -o "$probe" 2>"$probe.log"; then
  cat "$probe.log" >&2; say "cannot build the 32-bit probe program"; exit 1
fi
# Prints the machine the probe saw; fails (with the reason) when it did not run.
run_probe() { "$probe" 2>&1; }
binfmt=/proc/sys/fs/binfmt_misc
entry=ostrel-qemu-i386
# An enabled binfmt_misc entry that hands i386 programs to qemu-i386, ours or another's.
qemu_entry() {
  local e
  for e in "$binfmt"/*; do
    case "${e##*/}" in register|status) continue ;; esac
    [ -f "$e" ] && grep -qx enabled "$e" && grep -q '^interpreter .*qemu-i386' "$e" \
      && grep -q '^magic 7f454c4601' "$e" && { echo "${e##*/}"; return 0; }
  done
  return 1
}
if probe_out=$(run_probe) && [ "$probe_out" != i686 ]; then
  runs32=yes
  say "32-bit code: the kernel runs it (a static i686 program ran as $probe_out): the 32-bit Windows suites run under wine32"
else
  runs32=no
  if [ -n "${probe_out:-}" ] && [ "$probe_out" = i686 ]; then
    say "32-bit code: emulated by qemu-i386 (binfmt_misc entry $(qemu_entry || echo '?')): the kernel itself refuses it"
  else
    say "32-bit code: refused by this kernel (${probe_out:-no output}): arranging emulation by qemu-i386"
    if [ ! -e "$binfmt/register" ]; then
      say "mounting binfmt_misc on $binfmt"
      mount -t binfmt_misc binfmt_misc "$binfmt" || { say "cannot mount binfmt_misc"; exit 1; }
    fi
    if [ "$(cat "$binfmt/status" 2>/dev/null)" != enabled ]; then
      say "switching binfmt_misc on"
      echo 1 > "$binfmt/status" || { say "cannot switch binfmt_misc on"; exit 1; }
    fi
    if found=$(qemu_entry); then
      say "binfmt_misc entry $found already sends i386 programs to qemu-i386"
    else
      # Debian's qemu-user-binfmt registers no i386 entry on amd64 (it counts
      # on the kernel), so the entry is our own: i386 ELF executables and
      # shared objects to qemu-i386, opened now (flag F), so that it serves
      # in every mount namespace.
      [ -e "$binfmt/$entry" ] && echo -1 > "$binfmt/$entry"
      say "registering binfmt_misc entry $entry: i386 ELF programs to /usr/bin/qemu-i386 (flag F); Debian's qemu-user-binfmt has none for i386 on amd64"
      printf '%s' ":$entry:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
        > "$binfmt/register" || { say "registering $entry failed"; exit 1; }
    fi
    if ! probe_out=$(run_probe) || [ "$probe_out" != i686 ]; then
      say "the 32-bit probe still does not run under qemu-i386 (${probe_out:-no output})"; exit 1
    fi
    say "32-bit code: now emulated by qemu-i386"
  fi
fi
rm -f "$probe" "$probe.c" "$probe.log"
echo "$runs32" > "$cache/kernel-runs-32bit"
# The 32-bit Wine, on either kind of kernel: natively it runs the full win32
# suites, emulated the 32-bit proof set (packaging/tests/win32_emulated_test.sh).
if ! installed wine32:i386; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    say "adding the i386 architecture"
    dpkg --add-architecture i386
  fi
  say "installing wine32:i386 ($([ "$runs32" = yes ] && echo 'run by the kernel' || echo 'run by qemu-i386'))"
  apt_update
  apt_install wine32:i386
fi
