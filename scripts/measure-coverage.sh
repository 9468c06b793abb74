#!/usr/bin/env bash
# Measures how much of a corpus of plain WezTerm configs `dialsmith annotate --write`
# turns into editable widgets, and checks that toggle and font widgets survive a
# set-then-restore round trip byte for byte.
#
# The denominator is counted WITHOUT dialsmith, by a small line scanner (below), so
# a fault in annotate cannot hide itself by shrinking the denominator. It counts every
# assignment of a setting named in wezterm-settings.json (top level, or a nested key of
# colors / colors.tab_bar.* / window_padding / window_frame / inactive_pane_hsb /
# visual_bell ...) whose value is one literal on its line (number, string, boolean) or a
# wezterm.font(...) / wezterm.font_with_fallback(...) call that closes on the same line.
# It skips tables, functions, expressions, anything inside a function body, and
# anything inside a `local NAME = {` data table or an array element.
#
# Usage: scripts/measure-coverage.sh [CORPUS_DIR] [DIALSMITH] [SETTINGS_JSON]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corpus="${1:-$here/tests/corpus}"
dialsmith="${2:-$here/build/dev/src-cli/dialsmith}"
settings="${3:-$(dirname "$0")/../data/wezterm-settings.json}"

command -v luac5.4 >/dev/null || { echo "luac5.4 not found (Debian package lua5.4)" >&2; exit 2; }
[[ -x "$dialsmith" ]] || { echo "dialsmith binary not found: $dialsmith" >&2; exit 2; }
[[ -f "$settings" ]] || { echo "settings list not found: $settings" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

exec python3 - "$corpus" "$dialsmith" "$settings" "$work" <<'PY'
import difflib, json, os, re, shutil, subprocess, sys

corpus, dialsmith, settings_path, work = sys.argv[1:5]
settings = {s["name"]: s for s in json.load(open(settings_path))["settings"]}

KW_OPEN = {"function", "if", "for", "while", "repeat"}
KW_CLOSE = {"end", "until"}

def strip_code(line, keep_strings=False):
    """Line without its trailing comment; string contents blanked unless keep_strings (braces and keywords inside strings must not count)."""
    out, i, q = [], 0, None
    while i < len(line):
        c = line[i]
        if q:
            if c == "\\":
                if keep_strings: out.append(line[i:i + 2])
                i += 2; continue
            if c == q:
                q = None; out.append(c)
            elif keep_strings:
                out.append(c)
            i += 1; continue
        if c in "'\"":
            q = c; out.append(c); i += 1; continue
        if line.startswith("[[", i):
            j = line.find("]]", i + 2)
            out.append(line[i:] if j < 0 else line[i:j + 2]) if keep_strings else out.append('""')
            i = len(line) if j < 0 else j + 2; continue
        if line.startswith("--", i):
            break
        out.append(c); i += 1
    return "".join(out)

LIT_NUM = re.compile(r"-?\d+(\.\d+)?([eE][-+]?\d+)?$")
LIT_STR = re.compile(r"""('([^'\\]|\\.)*'|"([^"\\]|\\.)*")$""")
FONT_CALL = re.compile(r"wezterm\.(font|font_with_fallback)\s*[({'\"]")
COLOUR = re.compile(r"""^['"](#[0-9a-fA-F]{3,8}|rgba?\(.*\)|hsla?\(.*\))['"]$""")

def balanced_call(code):
    """True if a wezterm.font(...) call opens and closes within this stripped value."""
    depth = 0
    for c in code:
        if c in "({": depth += 1
        elif c in ")}": depth -= 1
    return depth == 0

def classify(value_raw, value_code, setting):
    v = value_raw.strip()
    if v.endswith(","): v = v[:-1].rstrip()
    vc = value_code.strip()
    if vc.endswith(","): vc = vc[:-1].rstrip()
    if FONT_CALL.match(v):
        return "font" if balanced_call(vc) else None
    if v in ("true", "false"): return "boolean"
    if LIT_NUM.match(v): return "number"
    if LIT_STR.match(v):
        if COLOUR.match(v) or settings[setting].get("type") == "color": return "colour"
        return "string/enum"
    return None

ASSIGN = re.compile(r"^\s*(config\.)?([A-Za-z_]\w*)\s*=\s*(.*)$")

def scan(text):
    """Yields (line_no, setting_path, type) for each counted assignment."""
    result = []
    blocks = []        # keyword block stack ('function', 'if', ...)
    braces = []        # brace stack: setting path or None (not a settings table)
    return_root = False
    for no, line in enumerate(text.split("\n"), 1):
        line = line.rstrip("\r").lstrip("\ufeff")
        code = strip_code(line)
        in_function = "function" in blocks
        m = ASSIGN.match(code)
        mraw = ASSIGN.match(strip_code(line, keep_strings=True))
        if m and not in_function and mraw:
            prefix, key, value_code = m.group(1), m.group(2), m.group(3)
            value_raw = mraw.group(3)
            path = None
            if prefix and not braces:
                path = key
            elif not prefix and braces and braces[-1] is not None:
                parent = braces[-1]
                path = key if parent == "" else parent + "." + key
            if path and path in settings and settings[path].get("type") not in ("table", "array", "function"):
                kind = classify(value_raw, value_code, path)
                if kind:
                    result.append((no, path, kind))
        # braces and keyword blocks in order of appearance; `key = {` names the nested table
        for tok in re.finditer(r"[{}]|\b[A-Za-z_]\w*\b", code):
            t = tok.group(0)
            if t == "{":
                name = None
                before = code[:tok.start()]
                am = re.search(r"(?:^|[\s,{;])(config\.)?([A-Za-z_]\w*)\s*=\s*$", before)
                local = re.match(r"^\s*local\s", code) is not None
                if local:
                    name = None
                elif re.match(r"^\s*return\s*$", before) and not braces and not in_function:
                    name = ""; return_root = True
                elif am and not in_function:
                    parent = braces[-1] if braces else ""
                    if am.group(1) and not braces:
                        name = am.group(2)
                    elif not am.group(1) and braces and parent is not None:
                        name = am.group(2) if parent == "" else parent + "." + am.group(2)
                braces.append(name)
            elif t == "}":
                if braces: braces.pop()
            elif t in KW_OPEN:
                blocks.append(t)
            elif t in KW_CLOSE:
                if blocks: blocks.pop()
    return result

KIND_TYPE = {"toggle": "boolean", "slider": "number", "select": "string/enum",
             "color_scheme": "string/enum", "color_picker": "colour", "font": "font"}
TYPES = ["boolean", "number", "string/enum", "colour", "font"]

def run(*args):
    return subprocess.run([dialsmith, *args], capture_output=True, text=True)

def compiles(path):
    return subprocess.run(["luac5.4", "-p", path], capture_output=True).returncode == 0

tot_den = tot_ed = tot_w = 0
den_by = {t: 0 for t in TYPES}; ed_by = {t: 0 for t in TYPES}
rt_ok = rt_fail = 0
problems = []
details = []

files = sorted(f for f in os.listdir(corpus) if f.endswith(".lua"))
print(f"{'file':28} {'settings':>8} {'editable':>8} {'widgets':>8} {'share':>7}")
for name in files:
    src = os.path.join(corpus, name)
    d = os.path.join(work, name[:-4]); os.makedirs(d, exist_ok=True)
    path = os.path.join(d, name)
    shutil.copyfile(src, path)
    original = open(src, "rb").read()
    counted = scan(original.decode("utf-8"))

    aj = run("annotate", "--format", "json", path)
    try:
        ann = json.loads(aj.stdout)
    except Exception:
        ann = {"annotated": [], "skipped": []}
        problems.append(f"{name}: annotate --format json exit {aj.returncode}, unparsable output: {aj.stderr.strip()[:200]}")
    aw = run("annotate", "--write", path)
    if aw.returncode != 0:
        problems.append(f"{name}: annotate --write exit {aw.returncode}: {aw.stderr.strip()[:200]}")
    annotated = open(path, "rb").read()
    if not compiles(path):
        problems.append(f"{name}: annotated file no longer compiles")
    # annotate may only add whole lines: removing the added lines must give back the original.
    a_lines = annotated.splitlines(keepends=True); o_lines = original.splitlines(keepends=True)
    sm = difflib.SequenceMatcher(None, o_lines, a_lines, autojunk=False)
    for op, i1, i2, j1, j2 in sm.get_opcodes():
        if op in ("replace", "delete"):
            problems.append(f"{name}: annotate changed original lines {i1+1}-{i2}: {o_lines[i1:i2]!r} -> {a_lines[j1:j2]!r}")

    ij = run("inspect", "--", path)
    try:
        widgets = json.loads(ij.stdout).get("widgets") or []
    except Exception:
        widgets = []
        problems.append(f"{name}: inspect exit {ij.returncode}, unparsable output: {ij.stderr.strip()[:200]}")
    editable = [w for w in widgets if w.get("editable")]
    # One widget stands for every assignment of its key (e.g. font_size set again inside an
    # `if wezterm.target_triple ...` branch), so count its occurrences to compare with lines.
    for w in editable:
        ed_by[KIND_TYPE.get(w["kind"], "string/enum")] += w.get("occurrences") or 1
    for _, _, t in counted:
        den_by[t] += 1
    n, e = len(counted), sum(w.get("occurrences") or 1 for w in editable)
    tot_den += n; tot_ed += e; tot_w += len(editable)
    share = f"{100.0 * e / n:.0f}%" if n else "-"
    print(f"{name:28} {n:>8} {e:>8} {len(editable):>8} {share:>7}")

    # settings the scanner counted but annotate did not decorate (by original line)
    ann_lines = {a["line"] for a in ann.get("annotated", [])}
    skipped = {s["line"]: s for s in ann.get("skipped", [])}
    text_lines = original.decode("utf-8").split("\n")
    for no, p, t in counted:
        if no not in ann_lines:
            why = skipped.get(no, {}).get("reason", "not reported")
            details.append(f"  {name}:{no} [{t}] {p}: {why}: {text_lines[no-1].strip()}")
    counted_lines = {no for no, _, _ in counted}
    for a in ann.get("annotated", []):
        if a["line"] not in counted_lines:
            details.append(f"  {name}:{a['line']} annotated but not counted by the scanner: {a.get('setting')}")

    # round trips for every toggle and font widget
    for w in editable:
        if w["kind"] not in ("toggle", "font"):
            continue
        wid, val = w["id"], w["value"]
        if w["kind"] == "toggle":
            back = "true" if val else "false"; other = "false" if val else "true"
        else:
            if not isinstance(val, str):
                rt_fail += 1; problems.append(f"{name}: {wid}: font value is not a string: {val!r}"); continue
            back = val; other = "DejaVu Sans Mono" if val != "DejaVu Sans Mono" else "Noto Sans Mono"
        why = None
        r1 = run("set", path, f"{wid}={other}")
        mid = open(path, "rb").read()
        if r1.returncode != 0:
            why = f"set {other!r} exit {r1.returncode}: {(r1.stderr or r1.stdout).strip()[:200]}"
        else:
            if not compiles(path):
                why = "does not compile after set"
            m_lines = mid.splitlines(keepends=True)
            changed = [(i, a, b) for i, (a, b) in enumerate(zip(a_lines, m_lines)) if a != b]
            if len(m_lines) != len(a_lines) or len(changed) != 1:
                why = why or f"set changed {len(changed)} lines (line count {len(a_lines)} -> {len(m_lines)})"
            elif changed[0][0] + 1 != w.get("line"):
                why = why or f"set changed line {changed[0][0]+1}, widget is on line {w.get('line')}"
        r2 = run("set", path, f"{wid}={back}")
        final = open(path, "rb").read()
        if r2.returncode != 0:
            why = why or f"restore exit {r2.returncode}: {(r2.stderr or r2.stdout).strip()[:200]}"
        elif final != annotated:
            why = why or "restored file differs from the annotated file"
        if not compiles(path):
            why = why or "does not compile after restore"
        if why:
            rt_fail += 1; problems.append(f"{name}: round trip {wid}: {why}")
            open(path, "wb").write(annotated)
        else:
            rt_ok += 1

print(f"{'total':28} {tot_den:>8} {tot_ed:>8} {tot_w:>8} {(100.0*tot_ed/tot_den if tot_den else 0):>6.0f}%")
print("(settings: assignments counted by the scanner; editable: assignments covered by an editable")
print(" widget, i.e. the sum of its occurrences; widgets: editable widgets in `inspect`)")
print()
print(f"{'by type':28} {'settings':>8} {'editable':>8}")
for t in TYPES:
    print(f"{t:28} {den_by[t]:>8} {ed_by[t]:>8}")
print()
print("counted by the scanner but not annotated (file:line [type] setting: annotate's reason):")
print("\n".join(details) if details else "  none")
print()
print("problems:")
print("\n".join("  " + p for p in problems) if problems else "  none")
print()
print(f"{tot_ed} of {tot_den} settings editable ({(100.0*tot_ed/tot_den if tot_den else 0):.0f}%)")
print(f"round trips: {rt_ok} ok, {rt_fail} failed")
PY
