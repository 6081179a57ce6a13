#!/usr/bin/env python3
"""Checks the project's layering against what the configured build compiled and linked.

The facts come from the build, not from the text of the CMake files or of the sources: the
target inventory that the configure writes at generation time (each target's sources, the links
it names and passes on, and its file, with generator expressions evaluated, and the roles that
its folder gives it), the link lines that the linker got (build.ninja), the libraries each built
file needs (DT_NEEDED) and the symbols it leaves undefined, the compiler's record of the files
each object really included (ninja's dependency log), and the compiler itself, asked what a
header of the libraries without Qt includes when it is compiled where Qt is. So an include
written through a macro, a header spelt another way, Qt or SQLite linked by a plain name, a link
option or another target's name, or called without any include or link, is seen as the
compiler and the linker saw it.

Fails when
  - the dependency log is missing or holds fewer objects than the build compiles (the tree is
    not built);
  - the project's own targets link in a cycle;
  - a target compiles a file that includes a header of a library that the target does not
    link, directly or through what it links;
  - a header that no target names lies in a folder that several libraries share, so that
    nothing says which of them it belongs to;
  - a file under platform/ includes a header of harnix/ or vardex/, or a platform library
    links a library of harnix/ or vardex/;
  - a library of a folder without Qt (the store's logic, the libraries of Vardex and their
    subfolders: the qt_free role) links Qt, has Qt on its link line or among the libraries it
    needs, leaves a symbol of Qt undefined, or compiles a file that includes a Qt header; a
    header of those folders includes Qt when a Qt client compiles it; the store's logic links,
    includes or calls SQLite itself;
  - a library below the windows (harnix/magasin, database, commun, pictures) links a library
    of the project that its folder does not stand on;
  - a subsystem's window library (any folder of harnix/ but those below the windows and the
    main window's harnix/shell) links another subsystem's window library, directly or through
    another library;
  - a window library or a library of harnix/ links the test driver or GoogleTest, or a product
    file includes a header of tests/;
  - a library compiles a source of another library's folder;
  - a folder of the tree with a CMakeLists.txt, or with sources or headers that no target
    compiles or names, is not in the folder lists of the build, or a listed folder holds a
    source that no target compiles.

Usage: check_architecture.py SOURCE_DIR BUILD_DIR

BUILD_DIR is a built Ninja tree: its targets.tsv has one line a target (name, kind, folder,
sources, links, roles, the folders it may link, link options, file; tab-separated, lists
separated by "|"), one line an imported or alias target that they link (kind IMPORTED: links,
link options, file), and one line a folder that the configure entered (kind DIRECTORY) or left
out because its option is off (OFF_DIRECTORY).
"""
import concurrent.futures
import os
import re
import shlex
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
    "vardex/errorreport/ErrorReport.h",
    "vardex/diagnostics/VeltrixDiagnosticsLib.h",
}
# External libraries as a link line, a link option, an imported target or a file names them.
QT_LINK = re.compile(r"(^|[/:])(lib)?Qt\d*(::|[A-Z])|^-lQt\d")
SQLITE_LINK = re.compile(r"(^|[/:])(lib)?sqlite3(\.|$)|^SQLite::|^-lsqlite3$", re.I)
GTEST_LINK = re.compile(r"^GTest::|(^|/)(lib)?g(test|mock)(_main)?(\.|$)|^-lg(test|mock)")
# External headers as the compiler found them.
QT_HEADER = re.compile(r"/qt\d*/(Qt\w+/)?(\w+(\.h)?)$", re.I)
SQLITE_HEADER = re.compile(r"(^|/)sqlite3(ext)?\.h$")
# SQLite's interface: every function it exports.
SQLITE_SYMBOL = re.compile(r"^sqlite3_")
LINKED_KINDS = ("SHARED_LIBRARY", "MODULE_LIBRARY", "EXECUTABLE")


class Target:
    def __init__(self, name, kind, folder, sources, links, roles, may_link, options, file):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.sources = sources
        self.links = links
        self.external = {}  # each external link item -> what it resolves to (files, names)
        self.roles = roles
        self.may_link = may_link
        self.options = options
        self.file = file
        self.compiled = {}  # source -> the files its object included, as the compiler found them
        self.link_line = []  # the items the linker got (linked kinds only)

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


def split(field):
    return [item for item in field.split("|") if item]


def link_words(item):
    """The words of a link item or option as the linker reads them: "-Wl,a,b" and
    "LINKER:a,b" are a and b."""
    for prefix in ("LINKER:", "-Wl,"):
        if item.startswith(prefix):
            return [w for w in item[len(prefix):].split(",") if w]
    return [item]


def short(name):
    """A link item as a reader knows it: a file by its name and major version."""
    if not os.path.isabs(name):
        return name
    return re.sub(r"(\.so\.\d+)(\.\d+)+$", r"\1", os.path.basename(name))


def matching(pattern, names):
    """The names (a file by its short name) that the pattern matches."""
    return sorted({short(n) for n in names if pattern.search(short(n))})


def read_inventory(root, path):
    targets, imported, folders, off = {}, {}, set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, kind, folder, sources, links, roles, may_link, options, built = \
                line.rstrip("\n").split("\t")
            if kind == "DIRECTORY":
                folders.add(folder)
                continue
            if kind == "OFF_DIRECTORY":
                off.add(folder)
                continue
            if kind == "IMPORTED":
                imported[name] = split(links) + split(options) + ([built] if built else [])
                continue
            files = set()
            for source in split(sources):
                full = source if os.path.isabs(source) else os.path.join(root, folder, source)
                found = relative(root, os.path.normpath(full))
                if found:
                    files.add(found)
            targets[name] = Target(name, kind, folder, files, split(links), set(split(roles)),
                                   may_link, split(options), built)
    # The files of external libraries that the imported targets name.
    files = {w for words in imported.values() for w in words if os.path.isabs(w)}
    by_file = {t.file: t.name for t in targets.values() if t.file}
    for target in targets.values():
        named = [by_file.get(link, link) for link in target.links]
        target.links = {link for link in named if link in targets}
        for item in [link for link in named if link not in targets] + target.options:
            target.external[item] = resolve(imported, item)
    return targets, folders, off, files


def resolve(imported, item):
    """What an external link item stands for: itself, and for an imported or alias target what
    it links in turn and its file."""
    seen, todo = set(), [item]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        todo.extend(imported.get(name, []))
    return sorted(w for name in seen for w in link_words(name))


def external_matches(target, pattern):
    """The external links of the target that the pattern matches, each with the first of what
    it resolved to when that, and not the name, matched."""
    found = []
    for item, words in sorted(target.external.items()):
        if pattern.search(item):
            found.append(item)
            continue
        through = matching(pattern, words)
        if through:
            found.append(f"{item}: {through[0]}")
    return found


def read_build(build, targets):
    """The objects the build compiles (object -> (target, compile flags)) and each linked
    target's link line, from build.ninja."""
    objects, edge = {}, None
    owner = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir$")

    def close(edge):
        if not edge:
            return
        kind, output, values = edge
        match = owner.search(values.get("OBJECT_DIR", ""))
        if not match or match.group(1) not in targets:
            return
        name = match.group(1)
        if kind == "compile":
            flags = " ".join(values.get(v, "") for v in ("DEFINES", "INCLUDES", "FLAGS"))
            objects[output] = (name, flags)
        elif kind == "link":
            targets[name].link_line = [w for v in ("LINK_FLAGS", "LINK_LIBRARIES")
                                       for item in shlex.split(values.get(v, ""))
                                       for w in link_words(item)]

    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("build "):
                close(edge)
                outputs, _, rest = line[6:].partition(": ")
                rule = rest.split(" ", 1)[0]
                kind = ("compile" if "_COMPILER__" in rule else
                        "link" if "_LINKER__" in rule and "STATIC" not in rule else None)
                edge = (kind, outputs.split(" ")[0], {}) if kind else None
            elif edge and line.startswith("  ") and " = " in line:
                key, _, value = line.strip().partition(" = ")
                edge[2][key] = value
            elif not line.startswith("  "):
                close(edge)
                edge = None
    close(edge)
    return objects


def read_dependencies(root, build, targets, objects):
    """Fills each target's compiled sources with the files their objects included, from
    ninja's dependency log, and returns how many of the build's objects the log holds up to
    date. Files of the build tree (generated ones) are left out; files of the source tree are
    relative to it, the others absolute."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cannot read the build's dependency log: {run.stderr.strip()}")
    files, read = None, 0
    for line in run.stdout.splitlines():
        if line and not line[0].isspace():
            files = None
            output = line.split(": #deps")[0]
            if output in objects and line.endswith("(VALID)"):
                read += 1
                files = []
                targets[objects[output][0]].compiled.setdefault(output, files)
        elif line.strip() and files is not None:
            full = os.path.normpath(os.path.join(build, line.strip()))
            if relative(build, full) is not None:
                files.append(None)  # generated: keeps the source first
                continue
            files.append(relative(root, full) or full)
    for target in targets.values():
        compiled = {}
        for output, included in target.compiled.items():
            if included and included[0]:
                compiled[included[0]] = ([f for f in included[1:] if f], output)
        target.compiled = compiled
    return read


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
    problems, providers_of = [], {}
    for target in sorted(targets.values(), key=lambda t: t.name):
        linked = closure(targets, target.name, cache)
        for source in sorted(target.compiled):
            seen, reported_qt = set(), False
            for found in target.compiled[source][0]:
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
                if found not in providers_of:
                    providers_of[found] = {p for p in owners(targets, by_folder, found)
                                           if targets[p].is_library and targets[p].is_product}
                providers = providers_of[found]
                if providers and not providers & linked:
                    problems.append(f"{source}: includes {found} of "
                                    f"{', '.join(sorted(providers))}, which {target.name} does "
                                    f"not link")
    return problems


def compiler(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                return line.split("=", 1)[1].strip()
    return "c++"


def qt_free_header_problems(root, build, targets, objects):
    """The headers of the folders without Qt that a Qt client compiles: each is compiled alone
    with that client's flags (one object's, the first that included it), and must include no
    Qt header there either. The compiler only preprocesses (-M), one run per client object."""
    folders = {t.folder for t in targets.values() if "qt_free" in t.roles}
    flags = {output: f for output, (_, f) in objects.items()}
    headers = {}  # client object -> headers
    taken = set()
    for target in sorted(targets.values(), key=lambda t: t.name):
        if "qt_free" in target.roles:
            continue
        for source, (included, output) in sorted(target.compiled.items()):
            if "-DQT_" not in flags.get(output, ""):
                continue
            for found in included:
                if (not os.path.isabs(found) and not found.endswith(SOURCE_SUFFIXES)
                        and under(os.path.dirname(found), folders) and found not in taken):
                    taken.add(found)
                    headers.setdefault(output, (target.name, []))[1].append(found)
    cxx = compiler(build)

    def run(output):
        client, paths = headers[output]
        done = subprocess.run([cxx, "-x", "c++", "-M"] + shlex.split(flags[output])
                              + [os.path.join(root, p) for p in paths],
                              capture_output=True, text=True, cwd=build)
        if done.returncode != 0:
            return [f"{paths[0]}: cannot be compiled alone with the flags of {client}: "
                    f"{done.stderr.strip().splitlines()[0] if done.stderr.strip() else ''}"]
        problems = []
        rules = done.stdout.replace("\\\n", " ").splitlines()
        for rule in rules:
            words = rule.split(":", 1)[1].split() if ":" in rule else []
            if not words:
                continue
            qt = [qt_header(w) for w in words[1:] if qt_header(w)]
            header = relative(root, words[0]) or words[0]
            if qt:
                problems.append(f"{header}: includes Qt ({qt[0]}) when {client} compiles it; "
                                f"its folder stands without Qt")
        return problems

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return sorted(set(p for found in pool.map(run, sorted(headers)) for p in found)), len(taken)


def symbols(command):
    """The symbol names that nm lists, without their versions."""
    done = subprocess.run(["nm"] + command, capture_output=True, text=True)
    return {words[-1].split("@")[0] for words in map(str.split, done.stdout.splitlines())
            if len(words) >= 2}


def undefined(target):
    """The symbols the target's built file leaves undefined (its dynamic ones when linked)."""
    return symbols(["-u"] + (["-D"] if target.kind in LINKED_KINDS else []) + [target.file])


def built_file_problems(targets, external_files, linking_qt):
    """What the built files of the folders without Qt need: no Qt on a link line or among the
    libraries a file needs (DT_NEEDED) (unless the links already said so: linking_qt), no Qt
    symbol left undefined; the store's logic calls no SQLite function itself."""
    qt_free = sorted((t for t in targets.values() if "qt_free" in t.roles and t.file
                      and os.path.exists(t.file)), key=lambda t: t.name)
    # Qt's libraries, as the build links them or the imported targets name them.
    qt_files = sorted({w for w in external_files.union(*(t.link_line for t in targets.values()))
                       if os.path.isabs(w) and QT_LINK.search(os.path.basename(w))
                       and os.path.exists(w)})

    def needed(path):
        done = subprocess.run(["readelf", "-d", path], capture_output=True, text=True)
        return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", done.stdout)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        wanted = dict(zip([t.name for t in qt_free], pool.map(undefined, qt_free)))
        libraries = dict(zip([t.name for t in qt_free],
                             pool.map(lambda t: needed(t.file) if t.kind in LINKED_KINDS
                                      else [], qt_free)))
        exported = set().union(*pool.map(lambda f: symbols(["-D", "--defined-only", f]),
                                         qt_files))
    problems = []
    for target in qt_free:
        qt = matching(QT_LINK, target.link_line) + matching(QT_LINK, libraries[target.name])
        if qt and target.name not in linking_qt:
            problems.append(f"{target.name}: Qt on its link line ({', '.join(sorted(set(qt)))})")
        qt_symbols = sorted(wanted[target.name] & exported)
        if qt_symbols:
            first = subprocess.run(["c++filt", qt_symbols[0]], capture_output=True,
                                   text=True).stdout.strip()
            more = f" and {len(qt_symbols) - 1} more" if len(qt_symbols) > 1 else ""
            problems.append(f"{target.name}: uses Qt ({first}{more}) without linking it")
        if target.folder.startswith("harnix/"):
            sqlite = sorted(s for s in wanted[target.name] if SQLITE_SYMBOL.search(s))
            if sqlite:
                problems.append(f"{target.name}: calls SQLite itself ({', '.join(sqlite)}); "
                                f"the store's logic goes through platform/ado")
    return problems, len(qt_free)


def logic_sqlite_problems(root, targets):
    """The store's logic reaches SQLite only through the data layer: it neither links SQLite
    nor includes its header itself (the data layer's own headers may)."""
    problems = []
    for target in sorted(targets.values(), key=lambda t: t.name):
        if "qt_free" not in target.roles or not target.folder.startswith("harnix/"):
            continue
        sqlite = external_matches(target, SQLITE_LINK)
        if sqlite:
            problems.append(f"{target.name}: links SQLite ({', '.join(sqlite)}); the store's "
                            f"logic goes through platform/ado")
        for source in sorted(target.compiled):
            own = [source] + [f for f in target.compiled[source][0] if not os.path.isabs(f)
                              and under(os.path.dirname(f), [target.folder])]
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
    what a library below the windows does not stand on, another subsystem's windows, the test
    driver or GoogleTest in the product."""
    problems = []
    windows = {t.name for t in targets.values() if "windows" in t.roles}
    drivers = {t.name for t in targets.values() if external_matches(t, GTEST_LINK)}
    for target in sorted(targets.values(), key=lambda t: t.name):
        name = target.name
        members = closure(targets, name, cache)
        if "qt_free" in target.roles and target.is_library:
            for member in sorted(members):
                qt = external_matches(targets[member], QT_LINK)
                if qt:
                    through = "" if member == name else f" through {member}"
                    problems.append(f"{name}: links Qt ({', '.join(qt)}){through}")
                    break
        if target.is_library and target.folder.startswith("platform/"):
            upward = sorted(m for m in members
                            if targets[m].folder.split("/")[0] in ("harnix", "vardex"))
            if upward:
                problems.append(f"{name}: platform library links {', '.join(upward)}")
        if target.may_link:
            allowed = re.compile(f"({re.escape(target.folder)}|{target.may_link})(/.*)?")
            for link in sorted(target.links):
                if not allowed.fullmatch(targets[link].folder):
                    problems.append(f"{name}: links {link} ({targets[link].folder}); "
                                    f"{target.folder} stands on {target.may_link} only")
        if "windows" in target.roles:
            for other in sorted(members & windows - {name}):
                direct = "" if other in target.links else " (through another library)"
                problems.append(f"{name}: links {other}{direct}, another subsystem's windows; "
                                f"reach them through a small class of harnix/commun")
        if target.is_library and ("windows" in target.roles or "shell" in target.roles
                                  or target.folder.startswith("harnix/")):
            test = sorted((members & drivers) - {name})
            test += [m.split(": ")[0] for m in external_matches(target, GTEST_LINK)]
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
    """Folders with a CMakeLists.txt, or with sources that no target compiles or headers that
    no target names, that the configure did not enter, and sources of entered folders that no
    target compiles."""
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
        loose += sorted(n for n in files if n.endswith(CODE_SUFFIXES)
                        and not n.endswith(SOURCE_SUFFIXES)
                        and not named_by(targets, os.path.join(folder, n)))
        if "CMakeLists.txt" in files:
            problems.append(f"{folder}: has a CMakeLists.txt that the folder lists of the build "
                            f"leave out")
        elif loose:
            problems.append(f"{folder}: holds code that no target compiles or names "
                            f"({', '.join(loose)}); the folder lists of the build leave it out")
    return problems


def main(root, build):
    root = os.path.realpath(root)
    build = os.path.realpath(build)
    targets, folders, off, external_files = read_inventory(root,
                                                           os.path.join(build, "targets.tsv"))
    objects = read_build(build, targets)
    read = read_dependencies(root, build, targets, objects)
    if read < len(objects):
        print(f"the dependency log holds {read} of the {len(objects)} objects the build "
              f"compiles: build the tree before checking it")
        print(f"{len(targets)} targets, {read} objects read, 1 problem")
        return 1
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
    headers, compiled_alone = qt_free_header_problems(root, build, targets, objects)
    problems += headers
    problems += logic_sqlite_problems(root, targets)
    problems += link_problems(targets, cache)
    linking_qt = {p.split(":")[0] for p in problems if ": links Qt (" in p}
    built, files = built_file_problems(targets, external_files, linking_qt)
    problems += built
    problems += source_problems(targets, by_folder)
    problems += folder_problems(targets, folders, off, tree)

    for problem in problems:
        print(problem)
    print(f"{len(targets)} targets, {read} objects, {compiled_alone} headers compiled alone and "
          f"{files} built files checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0)
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
