// The python3 reference of the batch interpreter benchmarks: the same loops in plain python3, timed with
// time.perf_counter in a child process.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace batchbench {

// Nanoseconds per loop iteration: "loop" is x = x + i * 2, "calls" a call of ten assignment lines.
inline double PythonNsPerIteration(const char* which) {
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
      "def calls(n):\n"
      "    for i in range(1, n + 1):\n"
      "        work(i, 2, 3)\n"
      "n = 200000\n"
      "f = loop if sys.argv[1] == 'loop' else calls\n"
      "t = time.perf_counter(); f(n); print((time.perf_counter() - t) * 1e9 / n)\n";
  // The script holds no double quotes, so it passes through the shell as one argument.
  std::string command = "/usr/bin/python3 -c \"" + script + "\" " + which;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double ns = 0;
  if (pipe && std::fscanf(pipe.get(), "%lf", &ns) != 1) ns = 0;
  return ns;
}

}  // namespace batchbench
