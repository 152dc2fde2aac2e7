import sys
print(sys.stdin.read().upper(), *sys.argv[1:])
