// The fuzz targets' corpus in the tree (seeds and every input a fuzz run found) replayed the way the targets
// read them, under the test build's sanitizers; the seed of every line form loads its records.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fuzz/fuzzinputs.h"
#include "tests/data/testzone.h"
#include "tests/support/testsupport.h"

namespace fuzzcorpus_test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::filesystem::path> CorpusFiles(const char* target) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = std::filesystem::path(qvtest::SourceDir()) / "fuzz" / "corpus" / target;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzCorpus, EveryInputReadsWithoutFault) {
  datatest::cZone zone("Europe/Berlin");
  for (const char* target : {"datafile", "chartfile"}) {
    for (const auto& file : CorpusFiles(target)) {
      SCOPED_TRACE(file.string());
      const std::string bytes = ReadFile(file);
      if (std::string(target) == "datafile")
        qvfuzz::ReadDataFile(bytes);
      else
        qvfuzz::ReadChartFile(bytes);
    }
  }
  qvfuzz::ReadDataFile(
      ReadFile(std::filesystem::path(qvtest::SourceDir()) / "fuzz/corpus/datafile/seed-lineforms.tov"));
  EXPECT_GE(qvfuzz::Data().Entries().GetCount(), 20) << "the seed of every line form loads";
}

}  // namespace fuzzcorpus_test
