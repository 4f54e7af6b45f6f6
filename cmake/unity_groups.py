#!/usr/bin/env python3
"""Groups the .cpp files of one target into unity batches that cannot clash.

Usage: unity_groups.py BATCH_SIZE OUTPUT SOURCE_ROOT BINARY_DIR

Files compiled as one translation unit share their file-local names: helpers in anonymous
namespaces, static functions, constants, classes defined in a .cpp. This scans each file for
the names it declares at namespace scope and puts two files in one batch only when those names
do not meet and both say the same `using namespace`. A file that defines a macro is compiled
on its own (the macro would reach the files after it). Groups every folder of the source tree
below SOURCE_ROOT at once (one call per configure) and writes OUTPUT as CMake:
  set(QUORVEL_UNITY_SOURCES "<every .cpp scanned>")
  set("QUORVEL_UNITY_GROUPS_<folder>" "<file>|<group>;...")   group "" means on its own.
What each file declares is kept in OUTPUT.cache.json, so an unchanged file is not read again.
The scan is deliberately coarse: a name seen twice keeps two files apart even where C++ would
allow it (overloads), which costs a batch, never a build.
"""
import hashlib
import json
import os
import re
import sys

KEYWORDS = {
    "alignas", "auto", "bool", "char", "const", "constexpr", "consteval", "constinit", "decltype",
    "double", "explicit", "extern", "float", "friend", "inline", "int", "long", "noexcept",
    "operator", "return", "short", "signed", "sizeof", "static", "static_assert", "template",
    "thread_local", "typename", "unsigned", "virtual", "void", "volatile", "mutable", "override",
    "final", "if", "while", "for", "switch", "namespace", "using", "typedef", "struct", "class",
    "union", "enum", "default", "delete", "new", "this", "nullptr", "true", "false",
}

TOKEN = re.compile(r'""|[A-Za-z_]\w*|::|->|[{}()\[\];=<>,:*&~]|\S')


LEXEME = re.compile(
    r'(?P<pp>^[ \t]*#(?:[^\n]*\\\n)*[^\n]*)'
    r'|//[^\n]*|/\*.*?\*/'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'
    r'|\b[0-9][0-9A-Za-z\'.]*'
    r'|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
    re.M | re.S)
DEFINE = re.compile(r'[ \t]*#\s*define\s+(\w+)')


def strip(text):
    """Removes comments, string and character literals and preprocessor lines; returns the
    code and the names the file #defines."""
    defines = []

    def replace(m):
        lexeme = m.group(0)
        if m.group('pp') is not None:
            d = DEFINE.match(lexeme)
            if d:
                defines.append(d.group(1))
            return '\n' * lexeme.count('\n')
        if lexeme[0].isdigit():
            return '0'
        if lexeme.startswith(('//', '/*')):
            return ' '
        return '""'

    return LEXEME.sub(replace, text), defines


def declared_name(stmt):
    """The name a namespace-scope statement declares, or None."""
    toks = list(stmt)
    # Leading template parameter lists.
    while toks and toks[0] == 'template':
        depth, k = 0, 1
        while k < len(toks):
            if toks[k] == '<':
                depth += 1
            elif toks[k] == '>':
                depth -= 1
                if depth == 0:
                    break
            k += 1
        toks = toks[k + 1:]
    if not toks:
        return []
    if toks[0] == 'using':
        if len(toks) > 1 and toks[1] == 'namespace':
            return []
        if '=' in toks:
            return [toks[1]]
        return [toks[-1]] if re.match(r'\w', toks[-1]) else []
    if toks[0] == 'typedef':
        idents = [t for t in toks if re.match(r'[A-Za-z_]\w*$', t) and t not in KEYWORDS]
        return idents[-1:]
    for kw in ('class', 'struct', 'union', 'enum'):
        if kw in toks[:4] and '(' not in toks[:toks.index(kw)]:
            k = toks.index(kw) + 1
            while k < len(toks) and toks[k] in ('class', 'struct', '[', ']', 'alignas') or (
                    k < len(toks) and toks[k].startswith('[[')):
                k += 1
            if k < len(toks) and re.match(r'[A-Za-z_]\w*$', toks[k]):
                return [toks[k]]
            return []
    # A macro at namespace scope (TEST_F, Q_DECLARE_METATYPE, INSTANTIATE_TEST_SUITE_P...):
    # keyed by its name and first arguments.
    if re.match(r'[A-Z][A-Z0-9_]+$', toks[0]) and len(toks) > 1 and toks[1] == '(':
        args = [t for t in toks[2:8] if re.match(r'\w+$', t)]
        return [toks[0] + '(' + ','.join(args[:2]) + ')']
    depth = 0
    for k, t in enumerate(toks):
        if t in '<':
            depth += 1
        elif t == '>':
            depth = max(0, depth - 1)
        elif depth == 0 and t in ('(', '=', '[', '{'):
            j = k - 1
            if j >= 0 and toks[j] == 'operator' or (j >= 1 and toks[j - 1] == 'operator'):
                return []
            if j >= 0 and re.match(r'[A-Za-z_]\w*$', toks[j]) and toks[j] not in KEYWORDS:
                if j >= 1 and toks[j - 1] == '::':
                    return []   # a member or a qualified definition: defined once
                return [toks[j]]
            return []
    idents = [t for t in toks if re.match(r'[A-Za-z_]\w*$', t) and t not in KEYWORDS]
    if idents and len(toks) >= 2 and toks[-2:-1] != ['::']:
        return idents[-1:]
    return []


def scan(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        code, defines = strip(f.read())
    toks = TOKEN.findall(code)
    names = set()
    usings = set()
    stack = []          # 'ns' for namespace braces, 'x' for anything else
    ns_path = []
    stmt = []

    def record(statement):
        for name in declared_name(statement):
            names.add('::'.join(p for p in ns_path if p) + '::' + name)

    i = 0
    while i < len(toks):
        t = toks[i]
        if any(s == 'x' for s in stack):
            if t == '{':
                stack.append('x')
            elif t == '}':
                stack.pop()
            i += 1
            continue
        if t == '}':
            if stack:
                if stack.pop() == 'ns' and ns_path:
                    ns_path.pop()
            stmt = []
            i += 1
            continue
        if t == '{':
            if stmt and stmt[0] == 'namespace':
                stack.append('ns')
                ns_path.append(''.join(x for x in stmt[1:] if x != 'inline'))
            elif stmt[:2] == ['extern', '""']:
                stack.append('ns')
                ns_path.append('')
            else:
                for name in declared_name(stmt):
                    names.add('::'.join(p for p in ns_path if p) + '::' + name)
                # Unscoped enumerators reach the enclosing scope.
                if stmt and stmt[0] == 'enum' and 'class' not in stmt[:2] and 'struct' not in stmt[:2]:
                    depth, j = 1, i + 1
                    expect = True
                    while j < len(toks) and depth:
                        if toks[j] == '{':
                            depth += 1
                        elif toks[j] == '}':
                            depth -= 1
                        elif depth == 1 and toks[j] == ',':
                            expect = True
                        elif depth == 1 and expect and re.match(r'[A-Za-z_]\w*$', toks[j]):
                            names.add('::'.join(p for p in ns_path if p) + '::' + toks[j])
                            expect = False
                        j += 1
                stack.append('x')
                stmt = ['{}']   # a class body ends with ';'; a function body does not
                i += 1
                continue
            stmt = []
            i += 1
            continue
        if t == ';':
            if stmt and stmt != ['{}']:
                if stmt[:2] == ['using', 'namespace']:
                    usings.add(''.join(stmt[2:]))
                elif not (len(stmt) <= 3 and stmt[0] in ('class', 'struct', 'union')):
                    for name in declared_name(stmt):
                        names.add('::'.join(p for p in ns_path if p) + '::' + name)
            stmt = []
            i += 1
            continue
        if stmt == ['{}']:
            # A function body ended without ';': this token starts the next statement.
            stmt = []
        if t == 'namespace' and stmt and stmt[-1] != 'using':
            # What came before was a statement without ';' (a macro invocation).
            record(stmt)
            stmt = []
        if t == '(' or t == '[':
            # Keep parentheses balanced inside one statement; their content is not scope.
            close = ')' if t == '(' else ']'
            macro = len(stmt) == 1 and re.match(r'[A-Z][A-Z0-9_]+$', stmt[0]) is not None
            depth, j = 0, i
            while j < len(toks):
                if toks[j] == t:
                    depth += 1
                elif toks[j] == close:
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            stmt.append(t)
            stmt.extend(x for x in toks[i + 1:j] if x not in ('{', '}', ';'))
            stmt.append(close)
            i = j + 1
            # A macro invocation without ';' (Q_LOGGING_CATEGORY(...)) ends where its arguments do.
            if macro and t == '(' and i < len(toks) and re.match(r'[A-Za-z_]\w*$', toks[i]):
                record(stmt)
                stmt = []
            continue
        stmt.append(t)
        i += 1
    return names, frozenset(usings), bool(defines)


def group(files, batch, scanned):
    """{file: group}: first fit into batches whose names do not meet the file's."""
    batches = []    # [usings, names, files]
    groups = {}
    for path in files:
        names, usings, defines = scanned[path]
        if defines or names is None:
            groups[path] = ''
            continue
        for b in batches:
            if len(b[2]) < batch and b[0] == usings and not (b[1] & names):
                b[1] |= names
                b[2].append(path)
                break
        else:
            batches.append([usings, set(names), [path]])
    for k, b in enumerate(batches):
        for path in b[2]:
            groups[path] = '' if len(b[2]) == 1 else str(k)
    return groups


def main():
    batch = max(1, int(sys.argv[1]))
    output, root, binary = sys.argv[2], sys.argv[3], os.path.realpath(sys.argv[4])
    cache_file = output + '.cache.json'
    # A changed scanner reads every file again.
    with open(__file__, 'rb') as f:
        scanner = hashlib.sha1(f.read()).hexdigest()
    try:
        with open(cache_file, encoding='utf-8') as f:
            cache = json.load(f)
        if cache.get('scanner') != scanner:
            cache = {}
    except (OSError, ValueError, AttributeError):
        cache = {}
    folders = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith('.')
                             and os.path.realpath(os.path.join(dirpath, d)) != binary
                             and not os.path.exists(os.path.join(dirpath, d, 'CMakeCache.txt')))
        cpps = sorted(os.path.join(dirpath, f) for f in filenames if f.endswith('.cpp'))
        if cpps:
            folders[dirpath] = cpps
    scanned, new_cache = {}, {'scanner': scanner}
    for cpps in folders.values():
        for path in cpps:
            st = os.stat(path)
            key = [st.st_mtime_ns, st.st_size]
            hit = cache.get(path)
            if hit and hit[0] == key:
                names, usings, defines = hit[1], hit[2], hit[3]
            else:
                try:
                    n, u, d = scan(path)
                    names, usings, defines = sorted(n), sorted(u), d
                except (OSError, ValueError, IndexError):
                    names, usings, defines = None, [], True
            new_cache[path] = [key, names, usings, defines]
            scanned[path] = (None if names is None else set(names), frozenset(usings), defines)
    lines = ['set(QUORVEL_UNITY_SOURCES "%s")' % ';'.join(sorted(scanned))]
    for folder, cpps in sorted(folders.items()):
        groups = group(cpps, batch, scanned)
        lines.append('set("QUORVEL_UNITY_GROUPS_%s" "%s")' % (
            folder, ';'.join('%s|%s' % (p, groups[p]) for p in cpps)))
    text = '\n'.join(lines) + '\n'
    try:
        with open(output, encoding='utf-8') as f:
            unchanged = f.read() == text
    except OSError:
        unchanged = False
    if not unchanged:
        with open(output, 'w', encoding='utf-8') as f:
            f.write(text)
    with open(cache_file, 'w', encoding='utf-8') as f:
        json.dump(new_cache, f)


if __name__ == '__main__':
    main()
