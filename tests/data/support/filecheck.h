// A written file as python3 reads it (tests/data/datafile_check.py), and small file helpers.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.h"

namespace datatest {

struct FileAsRead {
  std::string checks;                          // "bom=0 utf8=1 crlf=1" for a sound file
  std::vector<std::vector<std::string>> rows;  // csv.reader's fields of every line
};

inline FileAsRead ReadWithPython(const std::string& path) {
  const qvtest::ProcessResult result = qvtest::RunPython("tests/data/datafile_check.py", {path});
  FileAsRead file;
  std::istringstream lines(result.out);
  std::getline(lines, file.checks);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t sep; (sep = line.find('\x1f', start)) != std::string::npos; start = sep + 1)
      fields.push_back(line.substr(start, sep - start));
    fields.push_back(line.substr(start));
    file.rows.push_back(fields);
  }
  return file;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace datatest
