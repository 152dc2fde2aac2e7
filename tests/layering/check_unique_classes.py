"""Fails when two objects of the program's libraries define a class of the same name.

The linker keeps one vtable and one typeinfo per class name, so two different classes of one name share them
silently: a virtual call through one lands in the other. A class with an out-of-line virtual function has its
vtable and typeinfo in that function's object alone (a strong symbol); a class without one has weak copies in
every object that needs them, all of one size. So two strong definitions, a strong and a weak one, or weak ones of
different sizes are two classes.

Usage: check_unique_classes.py <static library or object>...
"""
import collections
import concurrent.futures
import os
import subprocess
import sys

# Mangled prefixes of a class's vtable and typeinfo; the names are read mangled (demangling every symbol of a
# debug build costs most of the run) and only a clash's are demangled.
KINDS = ("_ZTV", "_ZTI")


def definitions(path):
    """(kind and class, object, strong, size) of every vtable and typeinfo the file defines for the linker."""
    out = subprocess.run(["nm", "-S", "--defined-only", path], check=True, capture_output=True, text=True).stdout
    member = path
    for line in out.splitlines():
        if line.endswith(":") and " " not in line.strip():
            member = f"{path}({line[:-1]})"
            continue
        parts = line.split(None, 3)
        if len(parts) != 4:
            continue
        _, size, letter, name = parts
        # Lower-case letters are local symbols (classes in an unnamed namespace): they meet no other object.
        if letter.islower() or not name.startswith(KINDS):
            continue
        yield name, member, letter not in "VWu", int(size, 16)


def clashes(files):
    seen = collections.defaultdict(list)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda path: list(definitions(path)), files):
            for name, member, strong, size in found:
                seen[name].append((member, strong, size))
    for name, defs in sorted(seen.items()):
        strong = [d for d in defs if d[1]]
        if len(strong) > 1 or (strong and len(strong) < len(defs)) or len({d[2] for d in defs}) > 1:
            yield name, defs


def main(files):
    if not files:
        print("no libraries given")
        return 2
    missing = [path for path in files if not os.path.isfile(path)]
    if missing:
        print("not built: " + " ".join(missing))
        return 2
    found = list(clashes(files))
    names = subprocess.run(["c++filt"], input="\n".join(n for n, _ in found), check=True, capture_output=True,
                           text=True).stdout.splitlines()
    for name, (_, defs) in zip(names, found):
        print(f"{name} is defined by more than one class:")
        for member, strong, size in defs:
            print(f"  {member}: {'strong' if strong else 'weak'}, {size} bytes")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
