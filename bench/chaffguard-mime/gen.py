#!/usr/bin/env python3
"""gen.py BYTES WORDS COUNT OUT: writes to OUT a mailbox of COUNT messages whose
body is the synthetic body token_list_bench.cpp times for BYTES and WORDS
("repeated": 100 different words, "distinct": 1,000,000), byte for byte: the
same generator (std::mt19937 seeded with 42, int arithmetic wrapping at 32 bits
as the compiled program's does). Each message has a mailbox "From " line and
a Subject line before its body."""
import sys


class Mt19937:
    """std::mt19937: 32-bit Mersenne Twister, seeded as its constructor seeds."""

    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            prev = self.state[-1]
            self.state.append((1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF)
        self.index = 624

    def _twist(self):
        s = self.state
        for k in range(624):
            y = (s[k] & 0x80000000) | (s[(k + 1) % 624] & 0x7FFFFFFF)
            s[k] = s[(k + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        self.index = 0

    def __call__(self):
        if self.index >= 624:
            self._twist()
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF


def int32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def c_mod(a, b):
    """a % b as C++ computes it (the sign of a)."""
    r = abs(a) % b
    return -r if a < 0 else r


def body(size, vocabulary, seed=42):
    rng = Mt19937(seed)
    parts, length = [], 0
    while length < size:
        w = rng() % vocabulary
        word = "w" + str(c_mod(int32(w * 7919), 1000003)) + ("\r\n" if rng() % 9 == 0 else " ")
        parts.append(word)
        length += len(word)
    return "".join(parts)[:size]


def main():
    size, words, count, out = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
    text = body(size, 100 if words == "repeated" else 1000000)
    with open(out, "w", newline="", encoding="ascii") as f:
        for _ in range(count):
            f.write("From bench@example.net Sat Jan  1 00:00:00 2000\nSubject: body\n\n")
            f.write(text)
            f.write("\n\n")


if __name__ == "__main__":
    main()
