#!/usr/bin/env python3
"""Checks the project's layering against what the configured build compiles and links.

The facts come from the build, not from the text of the CMake files or of the sources: the
target inventory that the configure writes at generation time (each target's sources and link
libraries with generator expressions evaluated, and its roles), and the compiler's record of
the files each object really included (ninja's dependency log), so that an include written
through a macro, a header spelt another way or a library linked by its plain name is seen as
the compiler and the linker saw it.

Fails when
  - the project's own targets link in a cycle;
  - a target compiles a file that includes a header of a library that the target does not
    link, directly or through what it links;
  - a header that no target names lies in a folder that several libraries share, so that
    nothing says which of them it belongs to;
  - a file under platform/ includes a header of harnix/ or vardex/, or a platform library
    links a library of harnix/ or vardex/;
  - a library without Qt (the store's logic, the libraries of Vardex: the qt_free role) links
    Qt or compiles a file that includes a Qt header; the store's logic links or includes
    SQLite itself;
  - a subsystem's window library (the windows role) links another subsystem's window library,
    directly or through another library (the main window's, the shell role, assembles them);
  - a window library or a library of harnix/ links the test driver or GoogleTest, or a product
    file includes a header of tests/;
  - a library compiles a source of another library's folder;
  - a folder of the tree with a CMakeLists.txt, or with sources that no target compiles, is
    not in the folder lists of the build, or a listed folder holds a source that no target
    compiles.

Usage: check_architecture.py SOURCE_DIR BUILD_DIR

BUILD_DIR is a built Ninja tree: its targets.tsv has one line a target (name, kind, folder,
sources, links, roles; tab-separated, lists separated by "|") and one line a folder that the
configure entered (kind DIRECTORY) or left out because its option is off (OFF_DIRECTORY).
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)
CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
CODE_ROOTS = ("platform", "harnix", "vardex", "slidora", "tests", "bench", "fuzz")
# Folders whose code is not the product's: a header of tests/ is a test helper.
NOT_PRODUCT = ("tests", "bench", "fuzz")
# The broken trees that test this check are not part of the project's tree.
SKIPPED = ("tests/architecture/fixtures",)
# Headers that declare the interface of a library that its clients load with dlopen (a COM
# server, the error-report module) rather than link.
LOADED_INTERFACES = {
    "platform/errorreport/ErrorReport.h",
    "vardex/diagnostics/VeltrixDiagnosticsLib.h",
}
# External libraries as a link line or an imported target names them.
QT_LINK = re.compile(r"(^|[/:])(lib)?Qt\d*(::|[A-Z])|^-lQt\d")
SQLITE_LINK = re.compile(r"(^|[/:])(lib)?sqlite3(\.|$)|^SQLite::|^-lsqlite3$", re.I)
GTEST_LINK = re.compile(r"^GTest::|(^|/)(lib)?g(test|mock)(_main)?(\.|$)|^-lg(test|mock)")
# External headers as the compiler found them.
QT_HEADER = re.compile(r"/qt\d*/(Qt\w+/)?(\w+(\.h)?)$", re.I)
SQLITE_HEADER = re.compile(r"(^|/)sqlite3(ext)?\.h$")


class Target:
    def __init__(self, name, kind, folder, sources, links, roles):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.sources = sources
        self.links = links
        self.external = set()
        self.roles = roles
        self.compiled = {}  # source -> the files its object included, as the compiler found them

    @property
    def is_library(self):
        return self.kind.endswith("_LIBRARY")

    @property
    def is_product(self):
        return not under(self.folder, NOT_PRODUCT)


def under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


def relative(root, path):
    """The path from the tree's root when it lies in the tree, else None."""
    if path.startswith(root + os.sep):
        return os.path.relpath(path, root)
    return None


def read_inventory(root, path):
    targets, folders, off = {}, set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, kind, folder, sources, links, roles = line.rstrip("\n").split("\t")
            if kind == "DIRECTORY":
                folders.add(folder)
                continue
            if kind == "OFF_DIRECTORY":
                off.add(folder)
                continue
            files = set()
            for source in filter(None, sources.split("|")):
                full = source if os.path.isabs(source) else os.path.join(root, folder, source)
                found = relative(root, os.path.normpath(full))
                if found:
                    files.add(found)
            targets[name] = Target(name, kind, folder, files, set(filter(None, links.split("|"))),
                                   set(filter(None, roles.split("|"))))
    for target in targets.values():
        target.external = {link for link in target.links if link not in targets}
        target.links = {link for link in target.links if link in targets}
    return targets, folders, off


def read_dependencies(root, build, targets):
    """Fills each target's compiled sources with the files their objects included, from
    ninja's dependency log. Files of the build tree (generated ones) are left out; files of the
    source tree are relative to it, the others absolute."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cannot read the build's dependency log: {run.stderr.strip()}")
    owner, files = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/"), None
    for line in run.stdout.splitlines():
        if line and not line[0].isspace():
            files = None
            match = owner.search(line.split(":")[0])
            if match and match.group(1) in targets:
                files = []
                targets[match.group(1)].compiled.setdefault(line.split(":")[0], files)
        elif line.strip() and files is not None:
            full = os.path.normpath(os.path.join(build, line.strip()))
            if relative(build, full) is not None:
                files.append(None)  # generated: keeps the source first
                continue
            files.append(relative(root, full) or full)
    for target in targets.values():
        compiled = {}
        for included in target.compiled.values():
            if included and included[0]:
                compiled[included[0]] = [f for f in included[1:] if f]
        target.compiled = compiled


def find_cycles(targets):
    """Returns the strongly connected groups of more than one target (Tarjan, iterative)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(targets):
        if start in index:
            continue
        work = [(start, iter(sorted(targets[start].links)))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(targets[child].links))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def closure(targets, name, cache):
    if name not in cache:
        seen, todo = {name}, [name]
        while todo:
            for link in targets[todo.pop()].links:
                if link not in seen:
                    seen.add(link)
                    todo.append(link)
        cache[name] = seen
    return cache[name]


def named_by(targets, path):
    """The targets that compile the file or name it, or compile its source of the same stem."""
    stem = os.path.splitext(path)[0]
    return {t.name for t in targets.values()
            if path in t.sources or any(os.path.splitext(s)[0] == stem for s in t.sources)}


def owners(targets, by_folder, path):
    """The targets a file belongs to: those that name it (named_by), else the one library of
    its folder, else every target of a folder without a library. A header that nothing names in
    a folder of several libraries belongs to none (unattributed() reports it)."""
    listed = named_by(targets, path)
    if listed:
        return listed
    here = by_folder.get(os.path.dirname(path), [])
    libraries = {t.name for t in here if t.is_library}
    if len(libraries) > 1:
        return set()
    return libraries or {t.name for t in here}


def unattributed(targets, by_folder, path):
    """The libraries of the file's folder when it is a header that no target names and the
    folder holds several libraries; else nothing. Test helper headers are checked in the targets
    that include them instead."""
    if path.startswith("tests/") or path.endswith(SOURCE_SUFFIXES) or named_by(targets, path):
        return set()
    libraries = {t.name for t in by_folder.get(os.path.dirname(path), []) if t.is_library}
    return libraries if len(libraries) > 1 else set()


def walk(root):
    """The folders under the code roots with the names of their files."""
    for top in CODE_ROOTS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            here = os.path.relpath(folder, root)
            dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                             and not under(os.path.join(here, d), SKIPPED))
            yield here, files


def qt_header(path):
    match = QT_HEADER.search(path) if os.path.isabs(path) else None
    return (match.group(1) or "") + match.group(2) if match else None


def include_problems(targets, by_folder, cache):
    """What the compiled files include, as the compiler found it."""
    problems = []
    for target in sorted(targets.values(), key=lambda t: t.name):
        linked = closure(targets, target.name, cache)
        for source in sorted(target.compiled):
            seen, reported_qt = set(), False
            for found in target.compiled[source]:
                if found in seen:
                    continue
                seen.add(found)
                if os.path.isabs(found):
                    qt = qt_header(found)
                    if qt and "qt_free" in target.roles and not reported_qt:
                        # The first Qt header the object reached; the rest come through it.
                        reported_qt = True
                        problems.append(f"{source}: includes Qt ({qt}) in {target.name}, which "
                                        f"stands without Qt")
                    continue
                if source.startswith("platform/") and found.split("/")[0] in ("harnix", "vardex"):
                    problems.append(f"{source}: platform code includes {found}")
                    continue
                if target.is_product and found.startswith("tests/"):
                    problems.append(f"{source}: includes the test helper {found} in "
                                    f"{target.name}, which is not a test")
                    continue
                if found in LOADED_INTERFACES:
                    continue
                # Headers of the tests' own programs and fixtures are test helpers.
                providers = {p for p in owners(targets, by_folder, found)
                             if targets[p].is_library and targets[p].is_product}
                if providers and not providers & linked:
                    problems.append(f"{source}: includes {found} of "
                                    f"{', '.join(sorted(providers))}, which {target.name} does "
                                    f"not link")
    return problems


def logic_sqlite_problems(root, targets):
    """The store's logic reaches SQLite only through the data layer: it neither links SQLite
    nor includes its header itself (the data layer's own headers may)."""
    problems = []
    for target in sorted(targets.values(), key=lambda t: t.name):
        if "qt_free" not in target.roles or not target.folder.startswith("harnix/"):
            continue
        sqlite = sorted(link for link in target.external if SQLITE_LINK.search(link))
        if sqlite:
            problems.append(f"{target.name}: links SQLite ({', '.join(sqlite)}); the store's "
                            f"logic goes through platform/ado")
        for source in sorted(target.compiled):
            own = [source] + [f for f in target.compiled[source] if not os.path.isabs(f)
                              and os.path.dirname(f) == target.folder]
            for path in own:
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                headers = [q or a for q, a in INCLUDE.findall(text)]
                if any(SQLITE_HEADER.search(h) for h in headers):
                    problems.append(f"{path}: includes SQLite in {target.name}; the store's "
                                    f"logic goes through platform/ado")
    return sorted(set(problems))


def link_problems(targets, cache):
    """Links that cross the layers: Qt under the Qt-free libraries, harnix/ under platform/,
    another subsystem's windows, the test driver or GoogleTest in the product."""
    problems = []
    windows = {t.name for t in targets.values() if "windows" in t.roles}
    drivers = {t.name for t in targets.values()
               if any(GTEST_LINK.search(link) for link in t.external)}
    for target in sorted(targets.values(), key=lambda t: t.name):
        name = target.name
        members = closure(targets, name, cache)
        if "qt_free" in target.roles and target.is_library:
            for member in sorted(members):
                qt = sorted(link for link in targets[member].external if QT_LINK.search(link))
                if qt:
                    through = "" if member == name else f" through {member}"
                    problems.append(f"{name}: links Qt ({', '.join(qt)}){through}")
                    break
        if target.is_library and target.folder.startswith("platform/"):
            upward = sorted(m for m in members
                            if targets[m].folder.split("/")[0] in ("harnix", "vardex"))
            if upward:
                problems.append(f"{name}: platform library links {', '.join(upward)}")
        if "windows" in target.roles:
            for other in sorted(members & windows - {name}):
                direct = "" if other in target.links else " (through another library)"
                problems.append(f"{name}: links {other}{direct}, another subsystem's windows; "
                                f"reach them through a small class of harnix/commun")
        if target.is_library and ("windows" in target.roles or "shell" in target.roles
                                  or target.folder.startswith("harnix/")):
            test = sorted((members & drivers) - {name})
            test += sorted(link for link in target.external if GTEST_LINK.search(link))
            if test:
                problems.append(f"{name}: links the tests' {', '.join(test)}")
    return problems


def source_problems(targets, by_folder):
    """Libraries that compile a source of another library's folder into themselves."""
    problems = []
    for target in sorted(targets.values(), key=lambda t: t.name):
        if not target.is_library:
            continue
        for source in sorted(target.sources):
            folder = os.path.dirname(source)
            if not source.endswith(SOURCE_SUFFIXES) or folder == target.folder:
                continue
            others = sorted(t.name for t in by_folder.get(folder, [])
                            if t.is_library and t.name != target.name)
            if others:
                problems.append(f"{target.name}: compiles {source} of {', '.join(others)}")
    return problems


def folder_problems(targets, folders, off, tree):
    """Folders with a CMakeLists.txt, or with sources that no target compiles, that the
    configure did not enter, and sources of entered folders that no target compiles."""
    compiled = set().union(*(t.sources for t in targets.values())) if targets else set()
    problems = []
    for folder, files in tree:
        if under(folder, off):
            continue
        loose = sorted(n for n in files if n.endswith(SOURCE_SUFFIXES)
                       and os.path.join(folder, n) not in compiled)
        if folder in folders:
            if loose:
                problems.append(f"{folder}: holds sources that no target compiles "
                                f"({', '.join(loose)})")
            continue
        if "CMakeLists.txt" in files:
            problems.append(f"{folder}: has a CMakeLists.txt that the folder lists of the build "
                            f"leave out")
        elif loose:
            problems.append(f"{folder}: holds sources that no target compiles ({', '.join(loose)}); "
                            f"the folder lists of the build leave it out")
    return problems


def main(root, build):
    root = os.path.realpath(root)
    build = os.path.realpath(build)
    targets, folders, off = read_inventory(root, os.path.join(build, "targets.tsv"))
    read_dependencies(root, build, targets)
    by_folder = {}
    for target in targets.values():
        by_folder.setdefault(target.folder, []).append(target)

    problems = []
    for group in find_cycles(targets):
        problems.append("link cycle: " + " -> ".join(group))

    tree = list(walk(root))
    for folder, files in tree:
        for name in sorted(files):
            path = os.path.join(folder, name)
            shared = unattributed(targets, by_folder, path) if name.endswith(CODE_SUFFIXES) else None
            if shared:
                problems.append(f"{path}: belongs to none of {', '.join(sorted(shared))}, which "
                                f"share its folder; name it in the sources of its own target")

    cache = {}
    problems += include_problems(targets, by_folder, cache)
    problems += logic_sqlite_problems(root, targets)
    problems += link_problems(targets, cache)
    problems += source_problems(targets, by_folder)
    problems += folder_problems(targets, folders, off, tree)

    for problem in problems:
        print(problem)
    print(f"{len(targets)} targets checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0)
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
