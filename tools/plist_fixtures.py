#!/usr/bin/env python3
"""Property-list test fixtures.

generate: writes the plistlib-made fixtures into tests/engine/data/fixtures/.
check:    reads with plistlib every fixture our writer made (ours-*) and compares it with the expected values.

The engine's tests only read the committed files; they never run Python. Our writer's files are remade by
running test_data_plist with QEN_WRITE_FIXTURES=1.
"""
import datetime
import plistlib
import struct
import sys
from pathlib import Path

FIXTURES = Path(__file__).resolve().parent.parent / "tests" / "engine" / "data" / "fixtures"
EPOCH = datetime.datetime(2001, 1, 1)


def f32(value):
    return struct.unpack(">f", struct.pack(">f", value))[0]


# Files whose bytes our writer must reproduce: no repeated scalar, no 0.0, ASCII only.
IDENTICAL = {
    "empty": {},
    "one": {"a": 1},
    "two": {"a": 1, "b": 2},
    "fifteen": {"k%02d" % i: i for i in range(15)},
    "mixed": {
        "alpha": 1,
        "beta": -7,
        "count": 300,
        "big": 70000,
        "max": 2147483647,
        "min": -2147483648,
        "wide": 2**40,
        "greeting": "hello",
        "long_text": "fifteen chars!!",
        "on": True,
        "off": False,
        "ratio": 0.25,
        "blob": b"\x00\x01\x02",
        "list": [10, "x", [11], {}],
        "sub": {"k": 12, "when": EPOCH},
        "nothing": "",
    },
    "medium": {"key_%02d" % i: "value number %02d of the medium fixture" % i for i in range(40)},
}

# Read by the tests for their values; plistlib shares repeated values and keeps real dates.
READ = {
    "kinds": {
        "int": 5,
        "wide": 2**40 + 5,
        "neg": -3,
        "real": 0.1,
        "when": datetime.datetime(2020, 5, 17, 12, 0, 0),
        "data": bytes(range(40)),
        "text": "plain ascii",
        "list": [1, [2, [3]]],
        "dict": {"inner": True},
        "clamped": 99999999999,
    },
    "shared": {"a": 5, "b": 5, "c": "x", "d": ["x", "x"], "e": "a"},
    "unicode": {"name": "\u00d8rjan"},
    "int128": {"huge": 2**63},
}

# What plistlib must read from our writer's files (built the same way by the C++ test).
OURS = {
    "ours-kinds": {
        "bools": [True, False],
        "ints": [0, 1, 255, 256, 65535, 65536, 2147483647, -2147483648, -1],
        "short": -2,
        "long": 123456789,
        "wide": [2**40, -(2**40)],
        "floats": [0.5, f32(0.1)],
        "doubles": [0.1, 0.0, -2.5, 1e300],
        "strings": ["", "abc", "fourteen chars", "fifteen chars!!", "s" * 300],
        "data": [b"", bytes(range(20)), bytes(i % 256 for i in range(300))],
        "date": EPOCH,
        "nested": {"empty_list": [], "empty_dict": {}, "deep": [[[{"x": 7}]]]},
        "repeat_a": 7,
        "repeat_b": 7,
    },
    "ours-many": {"k%03d" % i: i for i in range(300)},
    "ours-n256": {"k%03d" % i: i for i in range(126)} | {"last": [1]},
    "ours-n257": {"k%03d" % i: i for i in range(128)},
    "ours-large": {"a": bytes(i % 251 for i in range(65600)), "b": "after", "c": [1, 2]},
}


def generate():
    FIXTURES.mkdir(parents=True, exist_ok=True)
    for name, value in {**IDENTICAL, **READ}.items():
        (FIXTURES / (name + ".bplist")).write_bytes(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
    (FIXTURES / "kinds.plist").write_bytes(plistlib.dumps(READ["kinds"], fmt=plistlib.FMT_XML))


def check():
    failures = 0
    for name, expected in OURS.items():
        for suffix in (".bplist", ".plist"):
            path = FIXTURES / (name + suffix)
            if not path.exists():
                continue
            value = plistlib.loads(path.read_bytes())
            if suffix == ".plist":
                # The XML form leaves dates empty and writes reals in 6 digits.
                expected = xml_view(expected)
                value = xml_view(value)
            if value != expected:
                print("%s: plistlib reads a different value" % path.name)
                failures += 1
            else:
                print("%s: ok" % path.name)
    return failures


def xml_view(value):
    if isinstance(value, dict):
        return {k: xml_view(v) for k, v in value.items() if not isinstance(v, datetime.datetime)}
    if isinstance(value, list):
        return [xml_view(v) for v in value]
    if isinstance(value, float):
        return float("%g" % value)
    return value


if __name__ == "__main__":
    if sys.argv[1:] == ["generate"]:
        generate()
    elif sys.argv[1:] == ["check"]:
        sys.exit(1 if check() else 0)
    else:
        print(__doc__)
        sys.exit(2)
