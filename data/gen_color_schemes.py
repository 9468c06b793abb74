#!/usr/bin/env python3
"""Writes the C++ tables of dialsmith_core::model::color_schemes() from
wezterm-color-schemes.json (a JSON array, one scheme object a line).

usage: gen_color_schemes.py INPUT.json OUTPUT.cpp

Any fault in the input (bad JSON, a missing or mistyped field, a palette not
of 8 colours, a name used twice) stops the build with a message naming the
scheme. Fields this script does not know are reported on stderr and left out.
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
from gen_settings_reference import DataError, cxx_string, read_json, want

COLOURS = ("background", "foreground", "cursor_bg", "cursor_fg", "cursor_border", "selection_bg", "selection_fg")
REQUIRED_COLOURS = ("background", "foreground")
KNOWN_FIELDS = {"name", "aliases", "dark", "ansi", "brights", "author", "origin_url"} | set(COLOURS)


def colour(entry, key, where, required=False):
    value = want(entry, key, (str,), where, required)
    if value is None:
        return ""
    if not value.strip():
        raise DataError("%s: %r is empty" % (where, key))
    return value


def palette(entry, key, where):
    values = want(entry, key, (list,), where, required=True)
    if len(values) != 8:
        raise DataError("%s: %r has %d colours, not 8" % (where, key, len(values)))
    for v in values:
        if not isinstance(v, str) or not v.strip():
            raise DataError("%s: %r holds a bad colour: %r" % (where, key, v))
    return values


def load(path):
    data = read_json(path)
    if not isinstance(data, list) or not data:
        raise DataError("top level is not a non-empty list of schemes")
    return data


def generate(data):
    schemes = []
    names = {}
    unknown = set()
    for i, e in enumerate(data):
        where = "scheme %d" % i
        if not isinstance(e, dict):
            raise DataError("%s: not an object" % where)
        name = want(e, "name", (str,), where, required=True)
        where = "scheme %r" % name
        if not name:
            raise DataError("%s: empty name" % where)
        if name in names:
            raise DataError("%s: listed twice" % where)
        names[name] = i
        unknown |= set(e) - KNOWN_FIELDS
        aliases = want(e, "aliases", (list,), where) or []
        for a in aliases:
            if not isinstance(a, str) or not a:
                raise DataError("%s: bad alias %r" % (where, a))
        author = e.get("author")
        if author is not None and not isinstance(author, str):
            raise DataError("%s: field 'author' has the wrong type" % where)
        schemes.append({
            "name": name,
            "aliases": aliases,
            "dark": want(e, "dark", (bool,), where, required=True),
            "colours": [colour(e, k, where, k in REQUIRED_COLOURS) for k in COLOURS],
            "ansi": palette(e, "ansi", where),
            "brights": palette(e, "brights", where),
            "author": author or "",
            "origin": want(e, "origin_url", (str,), where) or "",
        })
    if unknown:
        print("gen_color_schemes: fields left out: %s" % ", ".join(sorted(unknown)), file=sys.stderr)
    if len(schemes) > 0xFFFFFFFF:
        raise DataError("too many schemes")

    # Names first, so that where an alias of one scheme is spelled like
    # another scheme's name, the name wins; among aliases the first scheme wins.
    keys = {}
    for i, s in enumerate(schemes):
        keys[s["name"]] = (i, False)
    for i, s in enumerate(schemes):
        for a in s["aliases"]:
            keys.setdefault(a, (i, True))

    # Every text lives once in one character array and rows refer to it by
    # offset and length: tables of pointers would be relocated, page by
    # page, at every start of the (position-independent) program, though
    # most runs never read a scheme.
    # The array is written as string literals of at most CHUNK bytes each
    # (compilers need support no longer ones); a text never spans two.
    CHUNK = 60000
    chunks = [[]]
    chunk_size = [0]
    at = {}

    def ref(text):
        if text not in at:
            n = len(text.encode("utf-8"))
            if chunk_size[0] + n > CHUNK:
                chunks.append([])
                chunk_size[0] = 0
            at[text] = (len(chunks) - 1, chunk_size[0])
            chunks[-1].append(text)
            chunk_size[0] += n
        chunk, offset = at[text]
        return "{%d, %d, %d}" % (chunk, offset, len(text.encode("utf-8")))

    alias_refs = []
    rows = []
    for s in schemes:
        first = len(alias_refs)
        alias_refs.extend(ref(a) for a in s["aliases"])
        rows.append("    {%s, %d, %d, %s, {%s}, {%s}, {%s}, %s, %s}" % (
            ref(s["name"]), first, len(s["aliases"]), str(s["dark"]).lower(),
            ", ".join(ref(c) for c in s["colours"]), ", ".join(ref(c) for c in s["ansi"]),
            ", ".join(ref(c) for c in s["brights"]), ref(s["author"]), ref(s["origin"])))
    ordered = sorted(keys.items(), key=lambda kv: kv[0].encode("utf-8"))
    key_rows = ["    {%s, %d, %s}" % (ref(k), i, str(alias).lower()) for k, (i, alias) in ordered]

    out = []
    w = out.append
    w("// Generated by data/gen_color_schemes.py from data/wezterm-color-schemes.json. Do not edit.\n")
    w('#include "color_schemes_data.h"\n\n')
    w("namespace dialsmith_core::model::detail {\nnamespace {\n\n")
    for c, texts in enumerate(chunks):
        body = "\n".join("    " + cxx_string(t) for t in texts) if texts else '    ""'
        w("constexpr char kText%d[] =\n%s;\n" % (c, body))
    w("constexpr std::string_view kTexts[] = {%s};\n\n" % ", ".join(
        "{kText%d, sizeof kText%d - 1}" % (c, c) for c in range(len(chunks))))
    w("constexpr TextRef kAliases[] = {\n%s\n};\n\n" % ",\n".join("    " + r for r in alias_refs) if alias_refs
      else "constexpr TextRef kAliases[] = {{0, 0}};\n\n")
    w("constexpr PackedScheme kSchemes[] = {\n%s,\n};\n\n" % ",\n".join(rows))
    w("constexpr PackedKey kKeys[] = {\n%s,\n};\n\n" % ",\n".join(key_rows))
    w("}  // namespace\n\n")
    w("std::span<const std::string_view> packed_scheme_texts() { return kTexts; }\n")
    w("std::span<const TextRef> packed_scheme_aliases() { return kAliases; }\n")
    w("std::span<const PackedScheme> packed_schemes() { return kSchemes; }\n")
    w("std::span<const PackedKey> packed_scheme_keys() { return kKeys; }\n\n")
    w("}  // namespace dialsmith_core::model::detail\n")
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        print("usage: gen_color_schemes.py INPUT.json OUTPUT.cpp", file=sys.stderr)
        return 2
    try:
        text = generate(load(argv[1]))
    except DataError as e:
        print("gen_color_schemes: %s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    # Written whole, then renamed: a failed run leaves no half file for the build to compile.
    tmp = argv[2] + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
