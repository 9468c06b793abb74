#!/usr/bin/env python3
"""Joins the page's ES modules into one script, at build time.

usage: bundle_page.py WEB_DIR ENTRY.js OUTPUT.js

The page is written as small modules (web/), and the browser could load them
as they are; but each module is a request of its own and a task of its own
on the page's main thread before anything runs, which with forty modules
costs more than everything the page then does to show its first cards. The
server hands the page this one script instead; the modules stay served too,
as they are, for tests and for a browser's developer tools.

Each module becomes a function run once, in dependency order, that returns
its exports; its imports become constants taken from the modules before it:

    import { a, b as c } from './x.js';   ->  const { a, b: c } = __module_3;
    import * as x from './x.js';          ->  const x = __module_3;
    export function f() {}                ->  function f() {}  ... return { f };

That is the whole module language the page uses: named imports, namespace
imports, and exported function, const and class declarations. Anything else
(default exports, export lists, re-exports, `export let`, dynamic import(),
import.meta, import cycles, imports by package name) stops the build with a message
naming the file, rather than making a script that behaves otherwise than
the modules do.
"""

import os
import re
import sys

IMPORT = re.compile(r"^import\s+(\{[^}]*\}|\*\s+as\s+[A-Za-z_$][\w$]*)\s+from\s+'([^']+)';[ \t]*$", re.M)
EXPORT = re.compile(r"^export\s+((?:async\s+)?function\*?|const|class)\s+([A-Za-z_$][\w$]*)", re.M)
ANY_IMPORT = re.compile(r"^\s*import\b(?!\s*\()|\bimport\s*\(|\bimport\.meta\b", re.M)
ANY_EXPORT = re.compile(r"^\s*export\b", re.M)
NAME = re.compile(r"[A-Za-z_$][\w$]*\Z")


class BundleError(Exception):
    pass


class Module:
    def __init__(self, path):
        self.path = path
        self.var = None  # the constant holding its exports, once placed
        self.imports = []  # (statement, target path, clause)
        self.exports = []
        self.body = ""


def read(web_dir, name):
    path = os.path.normpath(os.path.join(web_dir, name))
    try:
        with open(path, encoding="utf-8") as f:
            return path, f.read()
    except OSError as e:
        raise BundleError("cannot read %s: %s" % (name, e))


def parse(web_dir, path, text):
    where = os.path.relpath(path, web_dir)
    module = Module(path)
    for m in IMPORT.finditer(text):
        source = m.group(2)
        if not source.startswith(("./", "../")):
            raise BundleError("%s: import of %r: only relative paths to the page's own modules" % (where, source))
        target = os.path.normpath(os.path.join(os.path.dirname(path), source))
        module.imports.append((m.group(0), target, m.group(1)))
    rest = IMPORT.sub("", text)
    if ANY_IMPORT.search(rest):
        line = rest[:ANY_IMPORT.search(rest).start()].count("\n") + 1
        raise BundleError("%s: an import this script cannot join (near line %d)" % (where, line))
    module.exports = [m.group(2) for m in EXPORT.finditer(text)]
    body = EXPORT.sub(lambda m: m.group(1) + " " + m.group(2), text)
    if ANY_EXPORT.search(body):
        raise BundleError("%s: an export other than a function, const or class declaration" % where)
    module.body = body
    return module


def binding(clause, source, where):
    """The declaration that stands for one import clause."""
    if clause.startswith("*"):
        return "const %s = %s;" % (clause.split()[-1], source)
    parts = []
    for item in clause.strip("{} \n\t").split(","):
        words = item.split()
        if not words:
            continue
        if len(words) == 1 and NAME.match(words[0]):
            parts.append(words[0])
        elif len(words) == 3 and words[1] == "as" and NAME.match(words[0]) and NAME.match(words[2]):
            parts.append("%s: %s" % (words[0], words[2]))
        else:
            raise BundleError("%s: cannot read the import %r" % (where, item.strip()))
    return "const { %s } = %s;" % (", ".join(parts), source)


def bundle(web_dir, entry):
    modules = {}   # path -> Module
    order = []     # dependencies first
    visiting = []

    def visit(path):
        if path in modules:
            return modules[path]
        if path in visiting:
            cycle = visiting[visiting.index(path):] + [path]
            raise BundleError("import cycle: %s" % " -> ".join(os.path.relpath(p, web_dir) for p in cycle))
        visiting.append(path)
        _, text = read(web_dir, os.path.relpath(path, web_dir))
        module = parse(web_dir, path, text)
        for _, target, _ in module.imports:
            visit(target)
        visiting.pop()
        module.var = "__module_%d" % len(order)
        modules[path] = module
        order.append(module)
        return module

    visit(os.path.normpath(os.path.join(web_dir, entry)))
    out = ["// Generated at build time from the page's modules in web/ (see bundle_page.py). Do not edit.\n"]
    for module in order:
        where = os.path.relpath(module.path, web_dir)
        for _, target, clause in module.imports:
            if clause.startswith("*"):
                continue
            for item in clause.strip("{} \n\t").split(","):
                name = item.split()[0] if item.split() else None
                if name and name not in modules[target].exports:
                    raise BundleError("%s: %s does not export %s" % (where, os.path.relpath(target, web_dir), name))
        body = module.body
        for statement, target, clause in module.imports:
            body = body.replace(statement, binding(clause, modules[target].var, where), 1)
        exports = ", ".join(module.exports)
        out.append("// --- %s\nconst %s = (() => {\n%s\nreturn Object.freeze({ %s });\n})();\n"
                   % (where, module.var, body.rstrip("\n"), exports))
    return "".join(out)


def main(argv):
    if len(argv) != 4:
        print("usage: bundle_page.py WEB_DIR ENTRY.js OUTPUT.js", file=sys.stderr)
        return 2
    try:
        text = bundle(argv[1], argv[2])
    except BundleError as e:
        print("bundle_page: %s" % e, file=sys.stderr)
        return 1
    # Written whole, then renamed: a failed run leaves no half file behind.
    os.makedirs(os.path.dirname(os.path.abspath(argv[3])), exist_ok=True)
    tmp = argv[3] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
