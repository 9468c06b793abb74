#!/usr/bin/env python3
"""Checks the include graph against the layering of the source tree.

The core library is a stack of layers, each a folder under
src-core/include/dialsmith_core and src-core/src:

    base <- text <- {lua, decorator} <- scan <- widgets <- model <- {edit, inspect, annotate}

A file may include the public headers of its own layer and of the layers
below it, never those above it or beside it (lua and decorator know nothing
of each other; neither do edit, inspect and annotate, though a test may
check one against its peer). A folder's private
headers (those under src-core/src) are included by files of that folder
only. In the front end, Boost (the HTTP server) is included under
src-cli/src/serve/http only, and platform/ stays below the commands and the
server. Prints each include that breaks a rule and exits with 1 when there
is one.
"""
import pathlib
import re
import sys

RANKS = {"base": 0, "text": 1, "lua": 2, "decorator": 2, "scan": 3, "widgets": 4, "model": 5,
         "edit": 6, "inspect": 6, "annotate": 6}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def core_layer(path, root):
    for base in (root / "src-core/include/dialsmith_core", root / "src-core/src"):
        try:
            rel = path.relative_to(base)
        except ValueError:
            continue
        return rel.parts[0] if len(rel.parts) > 1 else None
    return None


def check(root):
    problems = []
    core = sorted((root / "src-core").rglob("*.[hc]pp")) + sorted((root / "src-core").rglob("*.h"))
    for path in sorted(set(core)):
        layer = core_layer(path, root)
        if layer is None or layer not in RANKS:
            problems.append(f"{path.relative_to(root)}: not in a layer folder ({', '.join(RANKS)})")
            continue
        text = path.read_text(encoding="utf-8")
        for kind, name in INCLUDE.findall(text):
            where = f"{path.relative_to(root)}: includes {name}"
            if name.startswith("dialsmith_core/"):
                target = name.split("/")[1]
                if target not in RANKS:
                    problems.append(f"{where}: no such layer")
                elif target != layer and (RANKS[target] > RANKS[layer] or
                                          (RANKS[target] == RANKS[layer] and not path.stem.endswith("_test"))):
                    problems.append(f"{where}: layer '{layer}' may not depend on '{target}'")
            elif kind == '"':
                resolved = (path.parent / name).resolve()
                if core_layer(resolved, root) != layer:
                    problems.append(f"{where}: a private header of another layer")
            elif name.startswith(("CLI/", "boost/")):
                problems.append(f"{where}: the core library knows nothing of the command line or HTTP")
    cli = root / "src-cli/src"
    for path in sorted(list(cli.rglob("*.cpp")) + list(cli.rglob("*.h"))):
        rel = path.relative_to(cli)
        text = path.read_text(encoding="utf-8")
        for kind, name in INCLUDE.findall(text):
            where = f"{path.relative_to(root)}: includes {name}"
            if name.startswith("boost/") and rel.parts[:2] != ("serve", "http"):
                problems.append(f"{where}: Boost belongs to serve/http only")
            if rel.parts[0] == "platform" and kind == '"' and name.split("/")[0] in ("commands", "serve"):
                problems.append(f"{where}: platform/ may not depend on the commands or the server")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layering")
        return 1
    print("check-layers: every include follows the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main())
