#!/usr/bin/env python3
"""Writes the C++ tables of dialsmith_core::model::settings_reference() from
wezterm-settings.json.

usage: gen_settings_reference.py INPUT.json OUTPUT.cpp

Any fault in the input (bad JSON, a missing or mistyped field, an unknown type
word, a duplicate name) stops the build with a message naming the entry: a
refreshed data file must never turn silently into an empty or partial table.
Fields this script does not know are reported on stderr and left out.
"""

import json
import math
import os
import re
import sys

TYPES = {
    "boolean": "Boolean", "integer": "Integer", "number": "Number", "string": "String",
    "enum": "Enum", "color": "Color", "font": "Font", "table": "Table", "array": "Array",
    "function": "Function", "other": "Other",
}
KNOWN_FIELDS = {
    "name", "label", "title", "category", "type", "default", "integer", "min", "max", "step",
    "hard_min", "hard_max", "unit", "units", "values", "flags", "values_from", "platforms",
    "platform_defaults", "description", "shape", "since", "docs", "deprecated",
    "after_source_commit",
}
NAME_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*\Z")


class DataError(Exception):
    pass


def cxx_string(text):
    """A C++ string literal holding exactly the UTF-8 bytes of `text`."""
    out = ['"']
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F and ch != "?":
            out.append(ch)
        else:
            # Fixed-width octal escapes: a following digit cannot extend them.
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)



class TextPool:
    """Every text once, in a few character arrays, referred to by
    {chunk, offset, length} (a TextRef). A table of pointers would be
    relocated page by page at every start of the position-independent
    program, though most runs never read it; offsets need no relocation.
    The arrays are written as string literals of at most CHUNK bytes each
    (compilers need not support longer ones), and a text never spans two."""

    CHUNK = 60000

    def __init__(self):
        self.chunks = [[]]
        self.size = 0
        self.at = {}

    def ref(self, text):
        n = len(text.encode("utf-8"))
        if text not in self.at:
            if self.size + n > self.CHUNK:
                self.chunks.append([])
                self.size = 0
            self.at[text] = (len(self.chunks) - 1, self.size)
            self.chunks[-1].append(text)
            self.size += n
        chunk, offset = self.at[text]
        return "{%d, %d, %d}" % (chunk, offset, n)

    def write(self, w, name):
        """Writes the arrays and `name`, the std::string_view of each."""
        for c, texts in enumerate(self.chunks):
            body = "\n".join("    " + cxx_string(t) for t in texts) if texts else '    ""'
            w("constexpr char %s%d[] =\n%s;\n" % (name, c, body))
        w("constexpr std::string_view %s[] = {%s};\n\n" % (name, ", ".join(
            "{%s%d, sizeof %s%d - 1}" % (name, c, name, c) for c in range(len(self.chunks)))))


def cxx_double(value, where):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise DataError("%s: not a finite number: %r" % (where, value))
    return repr(float(value))


def default_of(value, where):
    """(kind, text) of a default value."""
    if value is None:
        return "Unset", ""
    if isinstance(value, bool):
        return "Boolean", "true" if value else "false"
    if isinstance(value, (int, float)):
        if not math.isfinite(value):
            raise DataError("%s: default is not finite" % where)
        return "Number", getattr(value, "text", repr(value))
    if isinstance(value, str):
        return "String", value
    if isinstance(value, (list, dict)):
        return "Structured", json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    raise DataError("%s: default of unknown kind: %r" % (where, value))


def want(entry, key, kinds, where, required=False):
    if key not in entry:
        if required:
            raise DataError("%s: missing field %r" % (where, key))
        return None
    value = entry[key]
    if isinstance(value, bool) and bool not in kinds:
        raise DataError("%s: field %r has the wrong type" % (where, key))
    if not isinstance(value, kinds):
        raise DataError("%s: field %r has the wrong type" % (where, key))
    return value


def string_list(entry, key, where):
    values = want(entry, key, (list,), where)
    if values is None:
        return []
    for v in values:
        if not isinstance(v, str):
            raise DataError("%s: %r holds a non-string: %r" % (where, key, v))
    return values


def value_list(entry, where):
    """The listed values as text; numbers (an integer setting's choices) as the data writes them."""
    values = want(entry, "values", (list,), where)
    if values is None:
        return []
    out = []
    for v in values:
        kind, text = default_of(v, "%s values" % where)
        if kind not in ("String", "Number", "Boolean"):
            raise DataError("%s: 'values' holds a non-scalar: %r" % (where, v))
        out.append(text)
    return out


def _no_duplicate_keys(pairs):
    obj = {}
    for key, value in pairs:
        if key in obj:
            raise ValueError("key %r appears twice in one object" % key)
        obj[key] = value
    return obj


class _WrittenInt(int):
    """An int that remembers how the file wrote it."""


class _WrittenFloat(float):
    """A float that remembers how the file wrote it ("12.0" stays "12.0")."""


def _written(kind):
    def parse(text):
        value = kind(text)
        value.text = text
        return value
    return parse


def _no_constant(name):
    raise ValueError("%s is not JSON" % name)


def read_json(path):
    """The JSON document at `path`, read strictly: no NaN/Infinity, no key twice in an object."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=_no_duplicate_keys, parse_constant=_no_constant,
                             parse_int=_written(_WrittenInt), parse_float=_written(_WrittenFloat))
    except (OSError, ValueError) as e:
        raise DataError("cannot read %s: %s" % (path, e))


def load(path):
    data = read_json(path)
    if not isinstance(data, dict):
        raise DataError("top level is not an object")
    settings = data.get("settings")
    if not isinstance(settings, list) or not settings:
        raise DataError("'settings' is missing or not a non-empty list")
    removed = data.get("removed", [])
    if not isinstance(removed, list):
        raise DataError("'removed' is not a list")
    return settings, removed


def generate(settings, removed):
    entries = []
    seen = set()
    unknown = set()
    for i, e in enumerate(settings):
        where = "settings[%d]" % i
        if not isinstance(e, dict):
            raise DataError("%s: not an object" % where)
        name = want(e, "name", (str,), where, required=True)
        where = "setting %r" % name
        if not NAME_RE.match(name):
            raise DataError("%s: not a dotted Lua name" % where)
        if name in seen:
            raise DataError("%s: listed twice" % where)
        seen.add(name)
        unknown |= set(e) - KNOWN_FIELDS
        type_word = want(e, "type", (str,), where, required=True)
        if type_word not in TYPES:
            raise DataError("%s: unknown type %r (known: %s)" % (where, type_word, ", ".join(TYPES)))
        if "default" not in e:
            raise DataError("%s: missing field 'default'" % where)
        slider = None
        if any(k in e for k in ("min", "max", "step")):
            if not all(k in e for k in ("min", "max", "step")):
                raise DataError("%s: min, max and step come together" % where)
            lo, hi, step = (cxx_double(e[k], "%s %s" % (where, k)) for k in ("min", "max", "step"))
            if not (float(lo) <= float(hi) and float(step) > 0):
                raise DataError("%s: slider range needs min <= max and step > 0" % where)
            slider = (lo, hi, step)
        hard = [cxx_double(e[k], "%s %s" % (where, k)) if k in e else None for k in ("hard_min", "hard_max")]
        if hard[0] is not None and hard[1] is not None and float(hard[0]) > float(hard[1]):
            raise DataError("%s: hard_min above hard_max" % where)
        platform_defaults = want(e, "platform_defaults", (dict,), where) or {}
        pds = []
        for platform, value in platform_defaults.items():
            pds.append((platform,) + default_of(value, "%s platform_defaults %s" % (where, platform)))
        label = want(e, "label", (str,), where) or want(e, "title", (str,), where) or ""
        entries.append({
            "name": name,
            "label": label,
            "type": TYPES[type_word],
            "integer": bool(want(e, "integer", (bool,), where)) or type_word == "integer",
            "default": default_of(e["default"], where),
            "platform_defaults": pds,
            "values": value_list(e, where),
            "flags": string_list(e, "flags", where),
            "values_from": want(e, "values_from", (str,), where) or "",
            "slider": slider,
            "hard": hard,
            "unit": want(e, "unit", (str,), where) or "",
            "units": string_list(e, "units", where),
            "category": want(e, "category", (str,), where, required=True),
            "description": want(e, "description", (str,), where, required=True),
            "shape": want(e, "shape", (str,), where) or "",
            "platforms": string_list(e, "platforms", where),
            "since": want(e, "since", (str,), where) or "",
            "docs": want(e, "docs", (str,), where) or "",
            "deprecated": bool(want(e, "deprecated", (bool,), where)),
            "after_source_commit": bool(want(e, "after_source_commit", (bool,), where)),
        })
    if unknown:
        print("gen_settings_reference: fields left out: %s" % ", ".join(sorted(unknown)), file=sys.stderr)

    # Sorted by UTF-8 bytes, the order std::string_view compares in.
    entries.sort(key=lambda x: x["name"].encode("utf-8"))
    # Every enclosing level of a nested name, not only its parent.
    all_tables = set()
    for n in seen:
        parts = n.split(".")
        for k in range(1, len(parts)):
            all_tables.add(".".join(parts[:k]))
    tables = sorted(all_tables, key=lambda s: s.encode("utf-8"))

    gone = []
    for i, r in enumerate(removed):
        where = "removed[%d]" % i
        if not isinstance(r, dict):
            raise DataError("%s: not an object" % where)
        rname = want(r, "name", (str,), where, required=True)
        note = want(r, "note", (str,), where, required=True)
        if rname in seen:
            raise DataError("%s: %r is both a setting and removed" % (where, rname))
        gone.append((rname, note))
    gone.sort(key=lambda x: x[0].encode("utf-8"))
    for a, b in zip(gone, gone[1:]):
        if a[0] == b[0]:
            raise DataError("removed: %r listed twice" % a[0])

    texts = TextPool()
    lists = []  # values, flags, units and platforms of every row, one after another

    def listed(items):
        first = len(lists)
        lists.extend(texts.ref(x) for x in items)
        return "%d, %d" % (first, len(items))

    def number(value):
        return ("true, %s" % value) if value is not None else "false, 0"

    platform_defaults = []
    rows = []
    for e in entries:
        first_pd = len(platform_defaults)
        platform_defaults.extend("{%s, %s, DefaultKind::%s}" % (texts.ref(p), texts.ref(text), kind)
                                 for p, kind, text in e["platform_defaults"])
        kind, text = e["default"]
        slider = ("true, %s, %s, %s" % e["slider"]) if e["slider"] else "false, 0, 0, 0"
        rows.append("    {%s, %s, SettingType::%s, %s, %s, DefaultKind::%s, %d, %d, %s, %s, %s, %s, %s, %s, %s, "
                    "%s, %s, %s, %s, %s, %s, %s, %s, %s}" % (
            texts.ref(e["name"]), texts.ref(e["label"]), e["type"], str(e["integer"]).lower(), texts.ref(text), kind,
            first_pd, len(e["platform_defaults"]), listed(e["values"]), listed(e["flags"]),
            texts.ref(e["values_from"]), slider, number(e["hard"][0]), number(e["hard"][1]), texts.ref(e["unit"]),
            listed(e["units"]), texts.ref(e["category"]), texts.ref(e["description"]), texts.ref(e["shape"]),
            listed(e["platforms"]), texts.ref(e["since"]), texts.ref(e["docs"]),
            str(e["deprecated"]).lower(), str(e["after_source_commit"]).lower()))
    table_refs = [texts.ref(t) for t in tables]
    removed_refs = ["{%s, %s}" % (texts.ref(n), texts.ref(t)) for n, t in gone]

    def array(type_name, name, items):
        if items:
            w("constexpr %s %s[] = {\n%s\n};\n" % (type_name, name, ",\n".join("    " + x for x in items)))
            return name
        return "{}"

    out = []
    w = out.append
    w("// Generated by data/gen_settings_reference.py from data/wezterm-settings.json. Do not edit.\n")
    w('#include "settings_reference_data.h"\n\n')
    w("namespace dialsmith_core::model::detail {\nnamespace {\n\n")
    texts.write(w, "kText")
    lists_name = array("TextRef", "kLists", lists)
    pds_name = array("PackedPlatformDefault", "kPlatformDefaults", platform_defaults)
    w("constexpr PackedSetting kSettings[] = {\n%s,\n};\n" % ",\n".join(rows))
    tables_name = array("TextRef", "kTables", table_refs)
    removed_name = array("PackedRemoved", "kRemoved", removed_refs)
    w("\n}  // namespace\n\n")
    w("std::span<const std::string_view> packed_setting_texts() { return kText; }\n")
    w("std::span<const TextRef> packed_setting_lists() { return %s; }\n" % lists_name)
    w("std::span<const PackedPlatformDefault> packed_platform_defaults() { return %s; }\n" % pds_name)
    w("std::span<const PackedSetting> packed_settings() { return kSettings; }\n")
    w("std::span<const TextRef> packed_reference_tables() { return %s; }\n" % tables_name)
    w("std::span<const PackedRemoved> packed_removed_settings() { return %s; }\n\n" % removed_name)
    w("}  // namespace dialsmith_core::model::detail\n")
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        print("usage: gen_settings_reference.py INPUT.json OUTPUT.cpp", file=sys.stderr)
        return 2
    try:
        text = generate(*load(argv[1]))
    except DataError as e:
        print("gen_settings_reference: %s: %s" % (argv[1], e), file=sys.stderr)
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
