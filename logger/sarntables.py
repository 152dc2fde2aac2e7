#!/usr/bin/python3
"""Turns bison's XML report of the logger grammar into the logger parser's tables.

Production n is bison's rule n and bison's rule 0 becomes production 105. Terminals keep their token numbers
(end of input is -1), nonterminals are numbered from 311 in bison's order with the start rule's own symbol
last. The shift on end of input is the accept action 0, and the state that bison adds after it is dropped.
Each state's pairs end with the sentinel slot holding the default action.
"""
import sys
import xml.etree.ElementTree as ET

FLAG_ERROR, FLAG_LOOKAHEAD, FLAG_DEFAULT = 1, 2, 4
FIRST_NONTERMINAL = 311


def main(xml_path, out_path):
    root = ET.parse(xml_path).getroot()
    grammar = root.find('grammar')
    codes = {}
    for t in grammar.find('terminals'):
        number = int(t.get('token-number'))
        codes[t.get('name')] = -1 if number == 0 else number
    nonterminals = [n.get('name') for n in grammar.find('nonterminals')]
    accept_symbol = nonterminals[0]
    for i, name in enumerate(nonterminals[1:]):
        codes[name] = FIRST_NONTERMINAL + i
    codes[accept_symbol] = FIRST_NONTERMINAL + len(nonterminals) - 1

    rules = grammar.find('rules').findall('rule')
    productions = {}
    for rule in rules:
        number = int(rule.get('number'))
        rhs = [s.text for s in rule.find('rhs').findall('symbol')]
        if number == 0:
            productions[len(rules)] = (codes[accept_symbol], 1)
        else:
            productions[number] = (codes[rule.find('lhs').text], len(rhs))

    states = root.find('automaton').findall('state')
    accept_states = set()
    for state in states:
        for t in state.find('actions').find('transitions'):
            if t.get('symbol') == '$end':
                accept_states.add(int(t.get('state')))
    numbers = {}
    for state in states:
        number = int(state.get('number'))
        if number not in accept_states:
            numbers[number] = len(numbers)

    rows = []
    for state in states:
        if int(state.get('number')) in accept_states:
            continue
        actions = state.find('actions')
        pairs = []
        flags = 0
        for t in actions.find('transitions'):
            symbol = t.get('symbol')
            if symbol == '$end':
                pairs.append((-1, 0))
            else:
                pairs.append((codes[symbol], numbers[int(t.get('state'))]))
            if symbol == 'error':
                flags |= FLAG_ERROR
            if t.get('type') == 'shift':
                flags |= FLAG_LOOKAHEAD
        default = 0
        for r in actions.find('reductions'):
            if r.get('enabled') != 'true':
                continue
            rule = r.get('rule')
            action = -(len(rules) if rule == 'accept' else int(rule))
            if r.get('symbol') == '$default':
                default = action
                flags |= FLAG_DEFAULT
            else:
                pairs.append((codes[r.get('symbol')], action))
                flags |= FLAG_LOOKAHEAD
        # The lookup is a linear search: the gotos go first, since every reduction looks one up in a state that
        # usually also shifts many terminals, of which a lookahead finds its own among a few.
        pairs.sort(key=lambda pair: pair[0] < FIRST_NONTERMINAL)
        rows.append((flags, pairs, default))

    with open(out_path, 'w') as out:
        out.write('// Generated from the logger grammar by sarntables.py; do not edit.\n')
        out.write(f'constexpr int sarnProductionCount = {len(rules)};\n')
        out.write(f'constexpr int sarnStateCount = {len(rows)};\n')
        out.write('constexpr int sarnProductions[][2] = {\n    {0, 0},\n')
        for p in range(1, len(rules) + 1):
            out.write(f'    {{{productions[p][0]}, {productions[p][1]}}},\n')
        out.write('};\n')
        for i, (flags, pairs, default) in enumerate(rows):
            body = ', '.join(f'{{{s}, {a}}}' for s, a in pairs)
            body = f'{{{flags}, {len(pairs) + 1}}}, ' + (body + ', ' if body else '') + f'{{0, {default}}}'
            out.write(f'int sarnState{i}[][2] = {{{body}}};\n')
        out.write('int (*const sarnStates[])[2] = {\n')
        out.write(''.join(f'    sarnState{i},\n' for i in range(len(rows))))
        out.write('};\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
