#!/usr/bin/env python3
"""pagecalls.py - writes library.js, the program's side of every call to the page, from the
declarations in webinternal.h: each tb_name(...) is answered by Module.tb.name in camel case.

    pagecalls.py webinternal.h library.js
"""
import re
import sys

DECLARATION = re.compile(r'^(TB_WAITS\s+)?([\w\s\*]+?)\s*\b(tb_\w+)\(([^)]*)\);')


def camel(name):
    words = name[len('tb_'):].split('_')
    return words[0] + ''.join(word.capitalize() for word in words[1:])


def calls(header):
    inside = False
    for line in header.splitlines():
        if line.startswith('extern "C" {'):
            inside = True
        elif inside and line.startswith('}'):
            inside = False
        elif inside:
            found = DECLARATION.match(line)
            if found:
                waits, returned, name, parameters = found.groups()
                params = [p.strip() for p in parameters.split(',') if p.strip() and p.strip() != 'void']
                yield name, bool(waits), returned.strip(), params


def body(name, waits, returned, params):
    names = [re.split(r'[\s\*]+', p)[-1] for p in params]
    values = ['UTF8ToString(%s)' % n if re.match(r'const\s+char\s*\*', p) else n for p, n in zip(params, names)]
    target = "Module['tb']['%s']" % camel(name)
    if waits:
        inner = ', '.join(values + ['wakeUp'])
        return ('function (%s) {\n    return Asyncify.handleSleep(function (wakeUp) { %s(%s); });\n  }'
                % (', '.join(names), target, inner))
    call = '%s(%s)' % (target, ', '.join(values))
    if returned == 'void':
        return 'function (%s) {\n    %s;\n  }' % (', '.join(names), call)
    return 'function (%s) {\n    return +%s;\n  }' % (', '.join(names), call)


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        found = list(calls(f.read()))
    if not found:
        sys.exit('pagecalls.py: no calls to the page in ' + source)
    lines = ['// library.js - written by pagecalls.py from webinternal.h: the calls the program makes to the',
             '// page, each answered by the page function of the same name in Module.tb.',
             'mergeInto(LibraryManager.library, {']
    for name, waits, returned, params in found:
        lines.append('  %s: %s,' % (name, body(name, waits, returned, params)))
    lines.append('});')
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
