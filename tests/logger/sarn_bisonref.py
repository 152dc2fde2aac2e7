#!/usr/bin/python3
"""Writes the logger grammar again with an action on every rule that hands the rule's number to the caller, for
bison's own parser, against which the logger parser's table driver is checked. The rules stand one to a line in
number order, so the n-th rule line is rule n."""
import re
import sys

PROLOGUE = """%define api.prefix {sarnref}
%code {
#include "sarnbisonref.h"
static const int* sarnref_tokens;
static int sarnref_count;
static int sarnref_next;
static void (*sarnref_reduced)(void*, int);
static void* sarnref_context;
static int sarnreflex(void) { return sarnref_next < sarnref_count ? sarnref_tokens[sarnref_next++] : 0; }
static void sarnreferror(const char* message) { (void)message; }
}
"""

EPILOGUE = """
int SarnBisonParse(const int* tokens, int count, void (*reduced)(void*, int), void* context) {
  sarnref_tokens = tokens;
  sarnref_count = count;
  sarnref_next = 0;
  sarnref_reduced = reduced;
  sarnref_context = context;
  return sarnrefparse();
}
"""


def main(source, target):
    lines = open(source).read().split('\n')
    out = []
    rules = 0
    in_rules = False
    for line in lines:
        if line.strip() == '%%':
            if not in_rules:
                out.append(PROLOGUE)
            in_rules = not in_rules
            out.append(line)
            continue
        match = re.match(r'^(\s*[a-z_]+:.*?)\s*;(.*)$', line) if in_rules else None
        if match:
            rules += 1
            line = f'{match.group(1)} {{ sarnref_reduced(sarnref_context, {rules}); }} ;{match.group(2)}'
        out.append(line)
    if in_rules:
        out.append('%%')
    out.append(EPILOGUE)
    open(target, 'w').write('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
