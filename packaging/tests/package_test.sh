#!/usr/bin/env bash
# package_test.sh ZIP BUILD_DIR
# Unpacks a distribution package into a new distribution root and runs every
# program from its place under Wine: the layout (no library the 32-bit mail
# server cannot load in CorvaneMail, also when unpacked over a root) and
# README.txt, each file's version resource, addrmap.exe compiling an alias
# list, foldmend.exe -QU -CH checking a folder, chaffguard.dll (32-bit
# package) marking a message through the stand-in host, corvinst.exe and
# (when the package holds it) ostrel-control.exe opening their windows.
# BUILD_DIR is the package's build folder (its test helpers are taken from
# there). Prints "ok: ..." or "FAIL: ..." per check and ends with
# "package test: N passed, N failed"; screenshots go to BUILD_DIR/packaging.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: package_test.sh ZIP BUILD_DIR" >&2; exit 2; }
zip=$1 build=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$repo/tools/wine-run"
check="$build/packaging/package_check.exe"
host="$build/chaffguard/bin/chaffguard-host.exe"
gen="$build/foldmend/tests/foldmend_genfolder.exe"
shots="$build/packaging"
for f in "$zip" "$check" "$host" "$gen"; do
  [ -f "$f" ] || { echo "package test: missing $f"; exit 2; }
done

passed=0 failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root"
unzip -q "$zip" -d "$root" || { echo "package test: cannot unpack $zip"; exit 2; }
mail="$root/CorvaneMail"

# --- the layout. The mail server is a 32-bit program and loads only 32-bit
# libraries: its plug-ins (chaffguard.dll, CGP_*.dll) come in the 32-bit
# package only, and no package may put any other library into CorvaneMail.
. "$repo/packaging/tests/pe_machine.sh"  # pe_machine FILE
flavour=$(pe_machine "$mail/corvinst.exe" 2>/dev/null)
echo "package flavour: $flavour (the machine of CorvaneMail/corvinst.exe)"
expected=(README.txt CorvaneMail/corvinst.exe CorvaneMail/foldmend.exe CorvaneMail/addrmap.exe
          CorvaneMail/chaffguard-train.exe)
if [ "$flavour" = i386 ]; then
  expected+=(CorvaneMail/chaffguard.dll CorvaneMail/CGP_zipnames.dll)
elif [ "$flavour" = amd64 ]; then
  if [ -z "$(find "$mail" -iname '*.dll' -print -quit)" ]; then
    ok "the 64-bit package puts no library into CorvaneMail"
  else
    fail "the 64-bit package puts libraries into CorvaneMail: $(cd "$mail" && find . -iname '*.dll' | tr '\n' ' ')"
  fi
else
  fail "CorvaneMail/corvinst.exe is neither a 32-bit nor a 64-bit Windows program ($flavour)"
fi
for f in "${expected[@]}"; do
  if [ -f "$root/$f" ]; then ok "$f is in the package"; else fail "$f is missing"; fi
done
if [ -f "$root/ostrel-control.exe" ]; then
  if [ -n "$(find "$root" -name '*.mo' -print -quit)" ]; then ok "ostrel-control.exe comes with its catalogue"
  else fail "ostrel-control.exe is shipped without a catalogue"; fi
fi

# Unpacked over a distribution root whose mail server has its 32-bit plug-ins
# (stand-ins with a 32-bit header), every library in CorvaneMail is still one
# the mail server can load.
over="$work/over"
mkdir -p "$over/CorvaneMail"
for f in chaffguard.dll CGP_zipnames.dll; do
  python3 - "$over/CorvaneMail/$f" <<'PY'
import struct, sys
header = bytearray(0x200)
header[:2] = b'MZ'
struct.pack_into('<I', header, 0x3c, 0x80)
header[0x80:0x84] = b'PE\0\0'
struct.pack_into('<H', header, 0x84, 0x14c)
open(sys.argv[1], 'wb').write(bytes(header))
PY
done
unzip -q -o "$zip" -d "$over"
not32=""
for f in "$over"/CorvaneMail/*.dll; do
  [ "$(pe_machine "$f")" = i386 ] || not32+=" ${f##*/}"
done
if [ -z "$not32" ]; then ok "unpacked over a root, CorvaneMail holds only 32-bit libraries"
else fail "unpacked over a root, CorvaneMail holds libraries the mail server cannot load:$not32"; fi

# README.txt: a title's underline as long as the title; in the 64-bit package
# the word about the plug-ins comes before the unpacking instruction.
readme=$(tr -d '\r' < "$root/README.txt")
bad_underlines=$(awk '/^=+$/ && length($0) != length(prev) { print NR ": " length($0) " for " length(prev) } { prev = $0 }' <<<"$readme")
if [ -z "$bad_underlines" ] && grep -q '^==*$' <<<"$readme"; then ok "README.txt: each underline matches its title"
else fail "README.txt: underlines that do not match their titles (line: length): ${bad_underlines:-no underline}"; fi
unpack_line=$(grep -n '^Unpack this archive' <<<"$readme" | head -n1 | cut -d: -f1)
plugin_line=$(grep -n '32-bit' <<<"$readme" | head -n1 | cut -d: -f1)
if [ "$flavour" != amd64 ]; then
  :
elif [ -n "$unpack_line" ] && [ -n "$plugin_line" ] && [ "$plugin_line" -lt "$unpack_line" ]; then
  ok "README.txt says that the plug-ins come in the 32-bit package before it says to unpack"
else
  fail "README.txt: the 32-bit plug-in note (line ${plugin_line:-none}) must come before the unpacking (line ${unpack_line:-none})"
fi

# --- version resources
while IFS= read -r f; do
  rel=${f#"$root"/}
  if out=$("$wine_run" "$check" version "$(winpath "$f")" | tr -d '\r'); then
    ok "$rel version: $out"
  else
    fail "$rel version: $out"
  fi
done < <(find "$root" -type f \( -name '*.exe' -o -name '*.dll' \) | sort)

# --- addrmap.exe compiles a list in the mail server's folder: three aliases
# come out as three records (128-byte header, 360-byte records) sorted by alias
printf 'support == help@example.com\r\npostmaster == admin@example.com\r\nabuse == admin@example.com\r\n' \
  > "$mail/aliases.txt"
( cd "$mail" && TMP='C:\windows\temp' "$wine_run" ./addrmap.exe aliases.txt aliases.bin >"$work/addrmap.out" 2>&1 )
status=$?
aliases=$(python3 - "$mail/aliases.bin" <<'PY' 2>&1
import sys
data = open(sys.argv[1], 'rb').read()
print(' '.join(data[o:o + 180].split(b'\0')[0].decode('latin-1') for o in range(128, len(data), 360)))
PY
)
if [ "$status" -eq 0 ] && [ "$aliases" = "abuse postmaster support" ]; then
  ok "addrmap.exe compiled the aliases: $aliases"
else
  fail "addrmap.exe: exit status $status, aliases \"$aliases\": $(tr -d '\r' < "$work/addrmap.out")"
fi

# --- foldmend.exe -QU -CH checks a healthy folder (exit status: the number
# of its last numbered line, 0 = "no errors")
box="$root/MAIL/box"
mkdir -p "$box"
"$wine_run" "$gen" "$(winpath "$box")" INBOX 6 300 0 6 none >/dev/null 2>&1
( cd "$mail" && FOLDMEND_ECHO=1 "$wine_run" ./foldmend.exe -QU -CH "$(winpath "$box")\\*.VTM" >"$work/foldmend.out" 2>&1 )
status=$?
if [ -f "$box/INBOX.VTM" ] && [ "$status" -eq 0 ] && grep -q 'INBOX.VTM' "$work/foldmend.out" && grep -q 'Folder appears OK' "$work/foldmend.out"; then
  ok "foldmend.exe -QU -CH: $(tr -d '\r' < "$work/foldmend.out" | tail -n1)"
else
  fail "foldmend.exe -QU -CH: exit status $status: $(tr -d '\r' < "$work/foldmend.out")"
fi

# --- chaffguard.dll (32-bit package) marks a message through the stand-in
# host (placed beside the plug-in for the test only)
chaffguard_test() {
  base="$root/cgbase"
  mkdir -p "$base/MAIL/bob" "$base/MAIL/spam" "$base/MAIL/nospam"
  printf '[chaffguard]\r\nEnabled=1\r\nLogFile=cg.log\r\nSpamAddr=spam\r\nNoSpamAddr=nospam\r\n' > "$base/chaffguard.ini"
  printf 'Received: from client (203.0.113.9) by mail.example.com\r\nFrom: Eve <eve@ext.example>\r\nSubject: offer\r\n\r\nbuy now\r\n' \
    > "$base/inbound.eml"
  cp "$host" "$mail/"
  ( cd "$base" && "$wine_run" "$mail/chaffguard-host.exe" --base . --from eve@ext.example --to bob@localhost \
      inbound.eml >"$work/host.out" 2>&1 )
  status=$?
  rm -f "$mail/chaffguard-host.exe"
  job=$(tr -d '\r' < "$work/host.out" | head -n1 | awk -F'\t' '{print $NF}')
  job=$(tr '\\' / <<<"${job#.\\}")
  # The verdict line names the plug-in's version, read from its own resource.
  mark='^X-CHAFFGUARD: Passed through antiSPAM test by Chaffguard [0-9]*\.[0-9]*\.[0-9]*\.[0-9]* on '
  if [ "$status" -eq 0 ] && [ -n "$job" ] && grep -aq "$mark" "$base/$job" 2>/dev/null; then
    ok "chaffguard.dll marked the message: $(grep -a "$mark" "$base/$job" | head -n1 | tr -d '\r')"
  else
    fail "chaffguard.dll through the host: exit status $status: $(tr -d '\r' < "$work/host.out")"
  fi
}
if [ -f "$mail/chaffguard.dll" ]; then chaffguard_test; fi

# --- the windows
window() {  # name title program
  local name=$1 title=$2 program=$3
  if out=$(cd "$(dirname "$program")" && "$wine_run" --timeout 90 "$check" window \
             "$(winpath "$shots/package-$name.bmp")" "$title" "$(winpath "$program")" | tr -d '\r'); then
    ok "$name opened its window: $(head -n1 <<<"$out")"
    if command -v convert >/dev/null && convert "$shots/package-$name.bmp" "$shots/package-$name.png" 2>/dev/null; then
      rm -f "$shots/package-$name.bmp"
      echo "screenshot: $shots/package-$name.png"
    fi
  else
    fail "$name window: $out"
  fi
}
window corvinst "Corvane/32 Service Installer" "$mail/corvinst.exe"
if [ -f "$root/ostrel-control.exe" ]; then window ostrel-control "*" "$root/ostrel-control.exe"; fi

echo "package test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
