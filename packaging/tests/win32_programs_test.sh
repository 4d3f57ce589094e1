#!/usr/bin/env bash
# win32_programs_test.sh ZIP BUILD32 BUILD64
# Proves the shipped 32-bit programs with few 32-bit process starts, for a
# machine whose 32-bit Wine runs under qemu-i386 (each 32-bit start costs
# about a minute there; the full win32 suites would start hundreds). Unpacks
# the win32 package ZIP into a new distribution root and starts, each once and
# from its place:
#   - chaffguard-host.exe (BUILD32's, placed beside the shipped chaffguard.dll
#     and CGP_zipnames.dll) handing the plug-in four messages in one process:
#     an inbound spam, its local user's correction to spam@, an inbound message
#     with a ZIP attachment (which works off the correction and whose file
#     names CGP_zipnames turns into tokens) and the same spam again;
#   - corvinst.exe installing a service through its dialog;
#   - foldmend.exe fixing the repeated IDs of a folder, compacting it (after
#     its own check) and checking it, all from one command file;
#   - addrmap.exe compiling an alias list;
#   - ostrel-control.exe starting on the root, and quitting by its button.
# Every result is checked outside the 32-bit programs: the files they wrote
# (the databases with sqlite3, the alias file with python3, the log files),
# and, through BUILD64's 64-bit helpers, the version resources, the stored
# service (removed again) and the folder. Prints "ok: ..." or "FAIL: ..." per
# check, the time of each 32-bit start, and ends with
# "win32 programs test: N passed, N failed".
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: win32_programs_test.sh ZIP BUILD32 BUILD64" >&2; exit 2; }
zip=$(realpath "$1") build32=$(realpath "$2") build64=$(realpath "$3")
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$repo/tools/wine-run"
host="$build32/chaffguard/bin/chaffguard-host.exe"
check="$build64/packaging/package_check.exe"
gen="$build64/foldmend/tests/foldmend_genfolder.exe"
foldmend64="$build64/foldmend/foldmend.exe"
for f in "$zip" "$host" "$check" "$gen" "$foldmend64"; do
  [ -f "$f" ] || { echo "win32 programs test: missing $f"; exit 2; }
done
for c in sqlite3 python3 unzip; do
  command -v "$c" >/dev/null || { echo "win32 programs test: $c is missing (tools/setup installs it)"; exit 2; }
done
# A 32-bit start under qemu takes about a minute, more on a busy machine.
export WINE_RUN_TIMEOUT=${WINE_RUN_TIMEOUT:-900}
export PACKAGE_CHECK_START_S=${PACKAGE_CHECK_START_S:-600}

passed=0 failed=0 starts=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
timed_start=0
begin32() { timed_start=$SECONDS; starts=$((starts + 1)); }
end32() { echo "time: $1: $((SECONDS - timed_start)) s"; }
# Runs a command in FOLDER, its output to FILE; prints the exit status and
# the time taken to FILE.status ("STATUS SECONDS").
run_to() {  # FOLDER FILE COMMAND...
  local folder=$1 file=$2 t=$SECONDS
  shift 2
  ( cd "$folder" && "$@" >"$file" 2>&1 )
  echo "$? $((SECONDS - t))" > "$file.status"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root"
unzip -q "$zip" -d "$root" || { echo "win32 programs test: cannot unpack $zip"; exit 2; }
mail="$root/CorvaneMail"

# --- the layout: every program 32-bit (PE machine i386)
. "$repo/packaging/tests/pe_machine.sh"  # pe_machine FILE
for f in ostrel-control.exe CorvaneMail/chaffguard.dll CorvaneMail/CGP_zipnames.dll CorvaneMail/corvinst.exe \
         CorvaneMail/foldmend.exe CorvaneMail/addrmap.exe; do
  if [ ! -f "$root/$f" ]; then fail "$f is missing"; continue; fi
  machine=$(pe_machine "$root/$f")
  if [ "$machine" = i386 ]; then ok "$f is a 32-bit program"; else fail "$f: machine $machine, not i386"; fi
done
while IFS= read -r f; do
  rel=${f#"$root"/}
  if out=$("$wine_run" "$check" version "$(winpath "$f")" | tr -d '\r'); then ok "$rel version: $out"
  else fail "$rel version: $out"; fi
done < <(find "$root" -type f \( -name '*.exe' -o -name '*.dll' \) | sort)

# --- the second lane: foldmend.exe and addrmap.exe, one after the other,
# beside the programs below (a 32-bit start is mostly one busy core of qemu,
# and the machines have two); their results are checked further down.
# foldmend.exe: one command file fixes the IDs of a folder that has repeated
# ones, compacts it (after its own consistency check) and checks it.
box="$root/MAIL/box"
mkdir -p "$box"
"$wine_run" "$gen" "$(winpath "$box")" INBOX 12 300 4 5 none >/dev/null 2>&1
wbox=$(winpath "$box")
printf -- '-QU -FI %s\\INBOX.VTM\r\n-CO %s\\INBOX.VTM\r\n-CH %s\\INBOX.VTM\r\n' "$wbox" "$wbox" "$wbox" > "$mail/fold.cmd"
# addrmap.exe compiles a list of three aliases.
printf 'support == help@example.com\r\npostmaster == admin@example.com\r\nabuse == admin@example.com\r\n' \
  > "$mail/aliases.txt"
(
  FOLDMEND_ECHO=1 TEMP='C:\windows\temp' run_to "$mail" "$work/foldmend.out" "$wine_run" ./foldmend.exe fold.cmd
  TMP='C:\windows\temp' run_to "$mail" "$work/addrmap.out" "$wine_run" ./addrmap.exe aliases.txt aliases.bin
) &
lane2=$!
starts=$((starts + 2))

# --- chaffguard.dll and CGP_zipnames.dll in one 32-bit host process
base="$root/cgbase"
mkdir -p "$base/MAIL/bob" "$base/MAIL/spam" "$base/MAIL/nospam"
printf '[chaffguard]\r\nEnabled=1\r\nLogFile=cg.log\r\nSpamAddr=spam\r\nNoSpamAddr=nospam\r\n' > "$base/chaffguard.ini"
printf 'Received: from client (203.0.113.9) by mail.example.com\r\nFrom: Eve <eve@ext.example>\r\nSubject: cheap watches\r\n\r\nreplica watches cheap today\r\n' \
  > "$base/spam.eml"
{
  printf 'Received: from client (198.51.100.7) by mail.example.com\r\nFrom: Carol <carol@ext.example>\r\n'
  printf 'Subject: your invoice\r\nContent-Type: multipart/mixed; boundary=Z\r\n\r\n'
  printf -- '--Z\r\nContent-Type: text/plain\r\n\r\nplease see the attached invoice\r\n'
  printf -- '--Z\r\nContent-Type: application/zip; name="invoice.zip"\r\nContent-Transfer-Encoding: base64\r\n\r\n'
  base64 -w 76 "$repo/chaffguard/plugins/zipnames/testdata/plain.zip" | sed 's/$/\r/'
  printf -- '--Z--\r\n'
} > "$base/invoice.eml"
cp "$host" "$mail/"
begin32
( cd "$base" && "$wine_run" "$mail/chaffguard-host.exe" --base . \
    --from eve@ext.example --to bob@localhost spam.eml \
    --flags 0x800 --from bob@localhost --to spam@localhost spam.eml \
    --flags 0 --from carol@ext.example --to bob@localhost invoice.eml \
    --from eve@ext.example --to bob@localhost spam.eml >"$work/host.out" 2>&1 )
status=$?
end32 "chaffguard-host.exe, four messages"
rm -f "$mail/chaffguard-host.exe"
tr -d '\r' < "$work/host.out" | sed 's/^/  host: /'
results=$(tr -d '\r' < "$work/host.out" | awk -F'\t' 'NF == 3 {printf "%s ", $2}')
if [ "$status" -eq 0 ] && [ "$results" = "0 1 0 0 " ]; then
  ok "the host handed over four messages (results: $results; the correction was stored)"
else
  fail "host: exit status $status, results \"$results\""
fi
log=$(tr -d '\r' 2>/dev/null < "$base/cg.log")
for line in "Correction request saved as" "corrections to SPAM" "BL+: eve@ext.example" "Rounds: "; do
  if grep -qF -- "$line" <<<"$log"; then ok "plug-in log: $(grep -F -- "$line" <<<"$log" | head -n1 | cut -c22-)"
  else fail "plug-in log lacks \"$line\""; fi
done
listed=$(sqlite3 "$base/white4.db3" "SELECT mail FROM white WHERE kind=1" 2>&1)
if [ "$listed" = eve@ext.example ]; then ok "white4.db3: the corrected sender is on the blacklist"
else fail "white4.db3 blacklist: \"$listed\""; fi
trained=$(sqlite3 "$base/words4.db3" "SELECT spamcount FROM words WHERE word='watches'" 2>&1)
if [[ "$trained" =~ ^[0-9]+$ ]] && [ "$trained" -gt 0 ]; then ok "words4.db3: the correction trained \"watches\" as spam ($trained)"
else fail "words4.db3: spam count of \"watches\": \"$trained\""; fi
zipped=$(sqlite3 "$base/words4.db3" "SELECT word FROM words WHERE word LIKE 'pl*%' ORDER BY word" 2>&1 | tr '\n' ' ')
if grep -qF 'pl*zipname:invoice 2026.pdf.exe' <<<"$zipped" && grep -qF 'pl*zipfiles:3' <<<"$zipped"; then
  ok "words4.db3: CGP_zipnames tokens from the attachment: $zipped"
else
  fail "words4.db3: no CGP_zipnames tokens from the attachment (\"$zipped\")"
fi
mark='^X-CHAFFGUARD: Passed through antiSPAM test by Chaffguard [0-9]*\.[0-9]*\.[0-9]*\.[0-9]* on '
marked=0
while IFS=$'\t' read -r _ result job; do
  job=$(tr '\\' / <<<"${job#.\\}")
  if [ "$result" = 0 ] && grep -aq "$mark" "$base/$job" 2>/dev/null; then marked=$((marked + 1)); fi
done < <(tr -d '\r' < "$work/host.out")
if [ "$marked" -eq 3 ]; then ok "the three delivered messages carry the verdict line"
else fail "$marked of three delivered messages carry the verdict line"; fi

# --- corvinst.exe installs a service through its dialog; the service is
# read back and removed by the 64-bit Wine
service="ostrel-win32-test-$$"
begin32
out=$(cd "$mail" && "$wine_run" "$check" corvinst "$service" "$(winpath "$mail/corvinst.exe")" | tr -d '\r')
status=$?
end32 "corvinst.exe"
key="HKLM\\System\\CurrentControlSet\\Services\\$service"
image=$("$wine_run" reg query "$key" /v ImagePath 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ *//p; s/.*REG_SZ *//p' | head -n1)
expected="\"$(winpath "$mail")\\corvane.exe\" -s"
if [ "$status" -eq 0 ] && grep -q 'successfully installed' <<<"$out" && [ "${image,,}" = "${expected,,}" ]; then
  ok "corvinst.exe installed $service: $image"
else
  fail "corvinst.exe: exit status $status, $(tr '\n' ' ' <<<"$out"), stored path \"$image\" (expected $expected)"
fi
"$wine_run" sc delete "$service" >/dev/null 2>&1
if "$wine_run" reg query "$key" >/dev/null 2>&1; then fail "service $service still there after sc delete"
else ok "service $service removed"; fi

# --- ostrel-control.exe starts on the root, shows its window and quits by
# its button: its settings and start-up log are written beside it
printf 'Ostrel for Windows Version 1.8.2 (built 2013)\r\n' > "$root/readme_en.txt"
shot="$build32/packaging/win32-ostrel-control.bmp"
mkdir -p "$build32/packaging"
begin32
out=$(cd "$root" && "$wine_run" "$check" quit "$(winpath "$shot")" "*" "$(winpath "$root/ostrel-control.exe")" | tr -d '\r')
status=$?
end32 "ostrel-control.exe"
lines=$(tr -d '\r' < "$root/ostrel-control.log" 2>/dev/null | grep -c .)
if [ "$status" -eq 0 ] && grep -q '^quit: exit code 0' <<<"$out" && [ "${lines:-0}" -gt 0 ] &&
   tr -d '\r' < "$root/ostrel-control.ini" 2>/dev/null | grep -q '^\[WindowSettings\]'; then
  ok "ostrel-control.exe started, quit and wrote its log ($lines lines) and window settings: $(head -n1 <<<"$out")"
  if command -v convert >/dev/null && convert "$shot" "${shot%.bmp}.png" 2>/dev/null; then
    rm -f "$shot"; echo "screenshot: ${shot%.bmp}.png"
  fi
else
  fail "ostrel-control.exe: exit status $status, $(tr '\n' ' ' <<<"$out"), log lines ${lines:-0}"
fi

# --- the second lane's results
wait "$lane2"
# foldmend.exe (exit status: the number of the last numbered message, 0 =
# "no errors"); the 64-bit foldmend.exe then checks the folder again
read -r status took < "$work/foldmend.out.status" || status=-1
echo "time: foldmend.exe fold.cmd: ${took:-?} s"
tr -d '\r' < "$work/foldmend.out" | sed 's/^/  foldmend: /'
fm=$(tr -d '\r' < "$work/foldmend.out")
if [ "$status" -eq 0 ] && grep -q "^Made 2 ID corrections to folder 'INBOX.VTM'" <<<"$fm" &&
   grep -q "^Folder '.*INBOX.VTM' successfully compacted" <<<"$fm" &&
   [ "$(tail -n1 <<<"$fm")" = "Folder appears OK - no consistency errors encountered." ]; then
  ok "foldmend.exe fold.cmd: IDs fixed, compacted, checked sound (exit status 0)"
else
  fail "foldmend.exe fold.cmd: exit status $status"
fi
( cd "$mail" && FOLDMEND_ECHO=1 "$wine_run" "$foldmend64" -QU -CH "$wbox\\INBOX.VTM" >"$work/check64.out" 2>&1 )
status=$?
if [ "$status" -eq 0 ] && grep -q 'Folder appears OK' "$work/check64.out"; then
  ok "the 64-bit foldmend.exe finds the folder sound"
else
  fail "the 64-bit foldmend.exe -CH: exit status $status: $(tr -d '\r' < "$work/check64.out")"
fi
# addrmap.exe: three records (128-byte header, 360-byte records) sorted by alias
read -r status took < "$work/addrmap.out.status" || status=-1
echo "time: addrmap.exe: ${took:-?} s"
aliases=$(python3 - "$mail/aliases.bin" <<'PY' 2>&1
import sys
data = open(sys.argv[1], 'rb').read()
print(' '.join(data[o:o + 180].split(b'\0')[0].decode('latin-1') for o in range(128, len(data), 360)))
PY
)
if [ "$status" -eq 0 ] && [ "$aliases" = "abuse postmaster support" ]; then ok "addrmap.exe compiled the aliases: $aliases"
else fail "addrmap.exe: exit status $status, aliases \"$aliases\": $(tr -d '\r' < "$work/addrmap.out")"; fi

echo "win32 programs: $starts 32-bit program starts in two lanes, $SECONDS s"
echo "win32 programs test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
