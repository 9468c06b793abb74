#!/usr/bin/env python3
"""Writes the Unicode tables of src-core/src/text/unicode_tables.h as C++.

Reads the Unicode Character Database (Debian package unicode-data puts it in
/usr/share/unicode) and emits sorted, compact tables that the text helpers
search by binary search:

  - general category, as runs of code points sharing one category;
  - White_Space, Grapheme_Extend, Cased and Case_Ignorable, as ranges;
  - upper and lower case mappings: simple ones as deltas, and the
    unconditional multi-character ones of SpecialCasing.txt. The one
    language-independent conditional mapping, Final_Sigma, is done in code.

The build runs this script; run it by hand only to look at its output:
  gen_unicode_tables.py --ucd /usr/share/unicode --output unicode_tables.cpp
"""

import argparse
import os
import re
import sys

MAX_CODE_POINT = 0x10FFFF
# Longest full case mapping the C++ side holds; SpecialCasing.txt has none longer.
MAX_FULL_MAPPING = 3

# Order must match enum class GeneralCategory in unicode_tables.h.
CATEGORIES = [
    "Lu", "Ll", "Lt", "Lm", "Lo",
    "Mn", "Mc", "Me",
    "Nd", "Nl", "No",
    "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po",
    "Sm", "Sc", "Sk", "So",
    "Zs", "Zl", "Zp",
    "Cc", "Cf", "Cs", "Co", "Cn",
]


def data_lines(path):
    """Yields the fields of each data line of a UCD file, comments removed."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def parse_range(text):
    if ".." in text:
        first, last = text.split("..")
        return int(first, 16), int(last, 16)
    cp = int(text, 16)
    return cp, cp


def ucd_version(ucd):
    with open(os.path.join(ucd, "DerivedCoreProperties.txt"), encoding="utf-8") as f:
        match = re.search(r"DerivedCoreProperties-([0-9.]+)\.txt", f.readline())
    return match.group(1) if match else "unknown"


def read_unicode_data(ucd):
    """General category of every code point and the simple case mappings."""
    category = bytearray([CATEGORIES.index("Cn")]) * (MAX_CODE_POINT + 1)
    upper, lower = {}, {}
    range_first = None
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp, name, gc = int(fields[0], 16), fields[1], fields[2]
        index = CATEGORIES.index(gc)
        if name.endswith(", First>"):
            range_first = cp
            continue
        if name.endswith(", Last>"):
            for c in range(range_first, cp + 1):
                category[c] = index
            range_first = None
            continue
        category[cp] = index
        if fields[12]:
            upper[cp] = int(fields[12], 16)
        if fields[13]:
            lower[cp] = int(fields[13], 16)
    return category, upper, lower


def read_property(path, name):
    ranges = []
    for fields in data_lines(path):
        if fields[1] == name:
            ranges.append(parse_range(fields[0]))
    return merge_ranges(ranges)


def merge_ranges(ranges):
    merged = []
    for first, last in sorted(ranges):
        if merged and first <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(merged[-1][1], last))
        else:
            merged.append((first, last))
    return merged


def read_special_casing(ucd, upper, lower):
    """Applies the unconditional mappings of SpecialCasing.txt.

    One-character results replace the simple mapping; longer ones are
    returned as {code point: [code points]} per direction.
    """
    full_upper, full_lower = {}, {}
    for fields in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        conditions = fields[4] if len(fields) > 4 else ""
        if conditions:
            continue  # Final_Sigma is done in code; the rest belong to lt, tr and az
        cp = int(fields[0], 16)
        for text, simple, full in ((fields[1], lower, full_lower), (fields[3], upper, full_upper)):
            mapped = [int(x, 16) for x in text.split()]
            if len(mapped) > MAX_FULL_MAPPING:
                sys.exit(f"gen_unicode_tables: mapping of U+{cp:04X} longer than {MAX_FULL_MAPPING}")
            if len(mapped) == 1:
                if mapped[0] == cp:
                    simple.pop(cp, None)
                else:
                    simple[cp] = mapped[0]
            else:
                full[cp] = mapped
    return full_upper, full_lower


def category_runs(category):
    runs = []
    previous = None
    for cp in range(MAX_CODE_POINT + 1):
        if category[cp] != previous:
            runs.append((cp, category[cp]))
            previous = category[cp]
    return runs


def emit_rows(out, items, per_line):
    for i in range(0, len(items), per_line):
        out.append("    " + " ".join(items[i:i + per_line]))


def generate(ucd):
    category, upper, lower = read_unicode_data(ucd)
    full_upper, full_lower = read_special_casing(ucd, upper, lower)
    prop_list = os.path.join(ucd, "PropList.txt")
    derived = os.path.join(ucd, "DerivedCoreProperties.txt")

    out = [
        f"// Generated by data/unicode/gen_unicode_tables.py from the Unicode Character",
        f"// Database {ucd_version(ucd)}. Do not edit.",
        '#include "unicode_tables.h"',
        "",
        "namespace dialsmith_core::text::unicode_tables {",
        "namespace {",
        "",
        "using enum GeneralCategory;",
        "",
        "constexpr CategoryRun category_runs_table[] = {",
    ]
    emit_rows(out, [f"{{0x{cp:X}, {CATEGORIES[gc]}}}," for cp, gc in category_runs(category)], 6)
    out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append("const std::span<const CategoryRun> category_runs{category_runs_table};")
    out.append("")
    out.append("namespace {")
    out.append("")

    ranges = {
        "white_space": read_property(prop_list, "White_Space"),
        "grapheme_extend": read_property(derived, "Grapheme_Extend"),
        "cased": read_property(derived, "Cased"),
        "case_ignorable": read_property(derived, "Case_Ignorable"),
    }
    for name in ranges:
        out.append(f"constexpr Range {name}_table[] = {{")
        emit_rows(out, [f"{{0x{a:X}, 0x{b:X}}}," for a, b in ranges[name]], 6)
        out.append("};")
        out.append("")
    for name, simple in (("upper", upper), ("lower", lower)):
        out.append(f"constexpr SimpleMapping simple_{name}_table[] = {{")
        emit_rows(out, [f"{{0x{cp:X}, {simple[cp] - cp}}}," for cp in sorted(simple)], 6)
        out.append("};")
        out.append("")
    for name, full in (("upper", full_upper), ("lower", full_lower)):
        out.append(f"constexpr FullMapping full_{name}_table[] = {{")
        items = []
        for cp in sorted(full):
            padded = full[cp] + [0] * (MAX_FULL_MAPPING - len(full[cp]))
            items.append(f"{{0x{cp:X}, {{{', '.join(f'0x{x:X}' for x in padded)}}}}},")
        emit_rows(out, items, 3)
        out.append("};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    for name in ranges:
        out.append(f"const std::span<const Range> {name}{{{name}_table}};")
    for name in ("upper", "lower"):
        out.append(f"const std::span<const SimpleMapping> simple_{name}{{simple_{name}_table}};")
    for name in ("upper", "lower"):
        out.append(f"const std::span<const FullMapping> full_{name}{{full_{name}_table}};")
    out.append("")
    out.append("}  // namespace dialsmith_core::text::unicode_tables")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode", help="folder of UnicodeData.txt and friends")
    parser.add_argument("--output", required=True, help="C++ file to write")
    args = parser.parse_args()
    text = generate(args.ucd)
    # Write through a temporary file so that an interrupted build leaves no half table behind.
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, args.output)


if __name__ == "__main__":
    main()
