// The python3 reference of the batch interpreter benchmarks: the same loops in plain python3, timed with
// time.perf_counter in a child process, best of seven.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace batchbench {

// Nanoseconds per loop iteration, the best of seven runs of n iterations: "loop" is a for-loop of
// x = x + i * 2, "while" and "do" the same body with the counter stepped in the body (a while-loop tested
// first, a do-until loop tested last), "calls" a call of ten assignment lines.
inline double PythonNsPerIteration(const char* which, int n = 200000) {
  std::string script =
      "import time,sys\n"
      "def work(a, b, c):\n"
      "    l1 = 0\n"
      "    l2 = 0\n"
      "    l1 = a + b\n    l2 = l1 * c\n    l1 = l2 - a\n    l2 = l1 / 2\n    l1 = l2 + b * c\n"
      "    l2 = l1 - 1\n    l1 = l2 * 2\n    l2 = l1 + a\n    l1 = l2 - c\n    l2 = l1 + l2\n"
      "def loop(n):\n"
      "    x = 0\n"
      "    for i in range(1, n + 1):\n"
      "        x = x + i * 2\n"
      "def whileloop(n):\n"
      "    i = 0\n"
      "    x = 0\n"
      "    while i < n:\n"
      "        i = i + 1\n"
      "        x = x + i * 2\n"
      "def doloop(n):\n"
      "    i = 0\n"
      "    x = 0\n"
      "    while True:\n"
      "        i = i + 1\n"
      "        x = x + i * 2\n"
      "        if i >= n:\n"
      "            break\n"
      "def calls(n):\n"
      "    for i in range(1, n + 1):\n"
      "        work(i, 2, 3)\n"
      "f = {'loop': loop, 'while': whileloop, 'do': doloop, 'calls': calls}[sys.argv[1]]\n"
      "n = int(sys.argv[2])\n"
      "best = None\n"
      "for r in range(7):\n"
      "    t = time.perf_counter(); f(n); t = time.perf_counter() - t\n"
      "    best = t if best is None or t < best else best\n"
      "print(best * 1e9 / n)\n";
  // The script holds no double quotes, so it passes through the shell as one argument.
  std::string command = "/usr/bin/python3 -c \"" + script + "\" " + which + " " + std::to_string(n);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double ns = 0;
  if (pipe && std::fscanf(pipe.get(), "%lf", &ns) != 1) ns = 0;
  return ns;
}

}  // namespace batchbench
