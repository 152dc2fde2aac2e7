// Runs the matrix library on a fixture file of named cases and writes every result, or the exception that
// escaped, to a result file for check_matrix_fixtures.py to compare with numpy and scipy.
//
// A case: "case <name> <operation> [arguments]", then operands "M <label> <rows> <columns>" followed by one
// line per row, or "V <label> <dim>" followed by one line, then "end". Results use the same blocks, plus
// "S <label> <value>" for numbers and one tab-separated line "E kind type function error history".
#include <charconv>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fit/calc.h"
#include "fit/givensqrdec.h"
#include "fit/lrdec.h"
#include "fit/mexception.h"
#include "fit/qrdec.h"
#include "fit/svdec.h"

namespace {

// One case as ReadCase fills it and Run hands it to an operation. Operands are found by their
// label ("A", "b"), so their order in the fixture does not matter, and a label given twice keeps
// the last operand.
struct Case {
  std::string name;
  std::string operation;
  std::vector<double> arguments;
  std::map<std::string, Matrix> matrices;
  std::map<std::string, Vektor> vectors;
};

// Accepts a token only if from_chars consumes it whole, so "1.5x" throws, and so do a leading plus
// sign and a number outside double's range. from_chars ignores the locale, so a decimal point is
// read the same everywhere.
double ParseNumber(const std::string& token) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) throw std::runtime_error("bad number " + token);
  return value;
}

// Reads by blanks, not by lines, and tests the count before extracting, so the token after the
// operand stays in the stream. An operand one number short takes the following "end" as a number,
// and ParseNumber throws on it.
std::vector<double> ReadNumbers(std::istream& in, int count) {
  std::vector<double> values;
  std::string token;
  for (int i = 0; i < count && in >> token; ++i) values.push_back(ParseNumber(token));
  if (static_cast<int>(values.size()) != count) throw std::runtime_error("fixture ends inside an operand");
  return values;
}

// Answers false only when no further case header can be read; a malformed case throws instead.
// Arguments are appended and operands added, so the caller must pass a fresh Case each time.
bool ReadCase(std::istream& in, Case& c) {
  std::string line;
  while (std::getline(in, line) && line.empty()) {
  }
  if (!in) return false;
  // The header gets a stream of its own because its arguments have no count: the end of the line
  // ends them. The operands below carry their sizes and are read straight from the file.
  std::istringstream head(line);
  std::string keyword, token;
  head >> keyword >> c.name >> c.operation;
  if (keyword != "case") throw std::runtime_error("expected a case: " + line);
  while (head >> token) c.arguments.push_back(ParseNumber(token));
  while (in >> keyword && keyword != "end") {
    std::string label;
    // With one column by default, rows * columns is also the element count of a vector, which
    // gives no column number.
    int rows = 0, columns = 1;
    in >> label >> rows;
    if (keyword == "M") in >> columns;
    std::vector<double> values = ReadNumbers(in, rows * columns);
    if (keyword == "M") {
      // The constructor with sizes raises on 0, so an empty operand has to come from the default
      // constructor.
      Matrix M = rows > 0 && columns > 0 ? Matrix(rows, columns) : Matrix();
      // The numbers come row by row while the indices start at 1: with 3 columns, i = 4 goes to
      // row 2, column 2. With 0 columns the loop does not run, so nothing is divided by 0.
      for (int i = 0; i < rows * columns; ++i) M.setElem(i / columns + 1, i % columns + 1, values[i]);
      c.matrices[label] = M;
    } else {
      Vektor v = rows > 0 ? Vektor(rows) : Vektor();
      for (int i = 0; i < rows; ++i) v.setElem(i + 1, values[i]);
      c.vectors[label] = v;
    }
  }
  // Takes what is left of the "end" line, so that the next call starts on a line of its own.
  std::getline(in, line);
  return true;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// the comparison loses no digits to the file. The longest such text has 24 characters and fits the
// buffer.
std::string Number(double x) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, end);
}

// Keeps a reference to the stream, which must outlive the Writer. Numbers go through Number and
// not through the stream's own formatting, which would round them to six digits.
class Writer {
 public:
  explicit Writer(std::ostream& out) : out(out) {}
  void scalar(const std::string& label, double x) { out << "S " << label << ' ' << Number(x) << '\n'; }
  void matrix(const std::string& label, const Matrix& M) {
    out << "M " << label << ' ' << M.zeilen() << ' ' << M.spalten() << '\n';
    for (int i = 1; i <= M.zeilen(); ++i) {
      for (int j = 1; j <= M.spalten(); ++j) out << (j > 1 ? " " : "") << Number(M.elem(i, j));
      out << '\n';
    }
  }
  void vector(const std::string& label, const Vektor& v) {
    out << "V " << label << ' ' << v.dim() << '\n';
    for (int i = 1; i <= v.dim(); ++i) out << (i > 1 ? " " : "") << Number(v.elem(i));
    out << '\n';
  }
  // The kind is the class that was caught and may differ from getType. Tabs separate the fields
  // because signatures such as "Matrix::elem(int n,int m)" contain blanks and the error text may
  // be empty.
  void error(const std::string& kind, const MException& e) {
    out << "E\t" << kind << '\t' << e.getType() << '\t' << e.getFunction() << '\t' << e.getError() << '\t'
        << e.getHistory() << '\n';
  }

 private:
  std::ostream& out;
};

using Operation = std::function<void(Case&, Writer&)>;

// The table is built on the first call and then shared. Operations take the Case non-const because
// operator[] inserts an empty operand for a label the fixture lacks. A lacking argument makes at()
// throw std::out_of_range, which Run does not catch, so it ends the program.
const std::map<std::string, Operation>& Operations() {
  static const std::map<std::string, Operation> table = {
      {"arith",
       [](Case& c, Writer& w) {
         // This reference stays valid although the lookups below may insert into the same map:
         // std::map does not move its elements.
         const Matrix& A = c.matrices["A"];
         w.matrix("sum", A + c.matrices["B"]);
         w.matrix("difference", A - c.matrices["B"]);
         w.matrix("product", A * c.matrices["C"]);
         w.matrix("transpose", A.transponiere());
         w.matrix("scaled", 2.5 * A);
         w.vector("Av", A * c.vectors["v"]);
       }},
      {"invert",
       [](Case& c, Writer& w) {
         w.matrix("inverse", c.matrices["A"].invert());
       }},
      {"invtri",
       [](Case& c, Writer& w) {
         w.matrix("inverse", c.matrices["A"].invert_Dreiecksmatrix());
       }},
      {"qr",
       [](Case& c, Writer& w) {
         // Any first argument other than 0 sets the constructor's flag.
         QRDec qr(c.matrices["A"], c.arguments.at(0) != 0.0);
         w.matrix("Q", qr.getQ());
         w.matrix("R", qr.getR());
         w.matrix("P", qr.getP());
         w.scalar("rank", qr.getRang());
         w.scalar("pivoted", qr.pivotiert());
       }},
      {"givens",
       [](Case& c, Writer& w) {
         GivensQRDec g(c.matrices["A"]);
         w.matrix("Q", g.getQ());
         w.matrix("R", g.getR());
         w.vector("Qtc", g.getQ().transponiere() * c.vectors["c"]);
       }},
      {"lu",
       [](Case& c, Writer& w) {
         LRDec lr(c.matrices["A"]);
         w.matrix("L", lr.getL());
         w.matrix("U", lr.getU());
         w.matrix("P", lr.getP());
       }},
      {"gauss",
       [](Case& c, Writer& w) {
         w.vector("x", Calc::gauss(c.matrices["A"], c.vectors["b"]));
       }},
      {"odr",
       [](Case& c, Writer& w) {
         w.vector("x", Calc::oDrMGauss(c.matrices["A"], c.vectors["b"]));
       }},
      {"udr",
       [](Case& c, Writer& w) {
         w.vector("x", Calc::uDrMGauss(c.matrices["A"], c.vectors["b"]));
       }},
      {"linreg",
       [](Case& c, Writer& w) {
         QRDec qr(c.matrices["A"], true);  // the decomposition linReg builds, for mapping a swap back
         w.matrix("Q", qr.getQ());
         w.matrix("R", qr.getR());
         w.matrix("P", qr.getP());
         w.scalar("pivoted", qr.pivotiert());
         LinRegErgebnis result = Calc::linReg(c.matrices["A"], c.vectors["y"]);
         w.vector("x", result.getLoesung());
         w.scalar("residual", result.getResiduum());
       }},
      {"eig",
       [](Case& c, Writer& w) {
         double l1 = 12345.0, l2 = 12345.0;  // a complex pair must leave these as they are
         // The bool is written as 1 or 0. The call comes before the two lines that write l1 and
         // l2, since it sets them through references.
         w.scalar("real", Calc::eigenwerte2x2(c.matrices["A"], l1, l2));
         w.scalar("l1", l1);
         w.scalar("l2", l2);
       }},
      {"diag",
       [](Case& c, Writer& w) {
         w.matrix("D", Calc::diag(c.matrices["A"], c.matrices["B"]));
       }},
      {"pad",
       [](Case& c, Writer& w) {
         // Arguments are parsed as doubles, and the casts drop any fraction.
         w.matrix("F", Calc::auffuellen(c.matrices["A"], int(c.arguments.at(0)), int(c.arguments.at(1))));
       }},
      {"svd",
       [](Case& c, Writer& w) {
         SVDec svd(c.matrices["A"], c.arguments.at(0));
         w.matrix("S", svd.getSigma());
         w.matrix("U", svd.getU());
         w.matrix("V", svd.getV());
       }},
  };
  return table;
}

// Writes one result block per case. Exceptions of the matrix library become part of the result and
// the run goes on, while other exceptions pass through to main and stop it.
void Run(Case& c, std::ostream& out) {
  Writer w(out);
  out << "case " << c.name << '\n';
  auto op = Operations().find(c.operation);
  // Thrown outside the try block, because a misspelt operation is a fault of the fixture and not a
  // result to compare.
  if (op == Operations().end()) throw std::runtime_error("unknown operation " + c.operation);
  try {
    // Each result is computed before the Writer starts on its block, so an exception leaves no
    // half-written block. Results finished earlier stay in the file: if the product in "arith"
    // raises, sum and difference stand before the E line.
    op->second(c, w);
  } catch (DimensionException& e) {
    w.error("DimensionException", e);
  } catch (MatrixSingularException& e) {
    w.error("MatrixSingularException", e);
  } catch (MException& e) {
    // The general class has to come last, or it would catch the two special ones first and their
    // kind would be lost.
    w.error("MException", e);
  }
  out << "end\n";
}

}  // namespace

// Exit status 2 means wrong usage or a file that does not open, 1 a bad fixture or a failed output
// stream, and 0 that the cases ran, including those that raised library exceptions.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: matrix_driver <fixture file> <result file>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2]);
  if (!in || !out) {
    std::cerr << "cannot open " << argv[1] << " or " << argv[2] << '\n';
    return 2;
  }
  try {
    Case c;
    while (ReadCase(in, c)) {
      Run(c, out);
      // Without the reset, the next case would inherit this one's arguments and any operand labels
      // it does not define itself.
      c = Case();
    }
  } catch (const std::exception& e) {
    std::cerr << "matrix_driver: " << e.what() << '\n';
    return 1;
  }
  return out ? 0 : 1;
}
