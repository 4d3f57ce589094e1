# Sourced by the package tests: pe_machine FILE prints the machine a Windows
# program or library is built for (i386, amd64, or the PE machine number).
pe_machine() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read(4096)
machine = None
if data[:2] == b'MZ' and len(data) >= 0x40:
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] == b'PE\0\0':
        machine = struct.unpack_from('<H', data, pe + 4)[0]
print({0x14c: 'i386', 0x8664: 'amd64'}.get(machine, str(machine)))
PY
}
