// Counted pointers of values and nodes (with a counting pointee) and the batch values: printing, cloning,
// channels, literals.
#include "batch/values.h"

#include "batch/node.h"

#include "batch/variables.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace values_test {

// Counts constructions and destructions, so that a double or a missing delete shows.
class cCountingValue : public cVTBase {
 public:
  cCountingValue() { ++made; }
  ~cCountingValue() override { ++deleted; }
  std::ostream& Print(std::ostream& out) const override { return out << "counted"; }
  // The clone goes through the constructor, so it counts as made like any other object.
  cValuePointer Clone() const override { return cValuePointer(new cCountingValue); }
  static inline int made = 0;
  static inline int deleted = 0;
};

class CountedPointer : public testing::Test {
 protected:
  // The counters are static and outlive a test, so they must start from zero for each one.
  void SetUp() override { cCountingValue::made = cCountingValue::deleted = 0; }
};

// One original and three copies are released in all 24 orders. The order starts sorted, which
// next_permutation needs to visit every arrangement before it returns false.
TEST_F(CountedPointer, LastOfThreeCopiesDeletesOnceInAnyOrder) {
  std::array<int, 4> order{0, 1, 2, 3};
  do {
    // SetUp runs once per test, not once per order, so the counters are cleared here as well.
    cCountingValue::made = cCountingValue::deleted = 0;
    // Holders on the heap can be destroyed one by one in the chosen order; plain locals would go
    // in a fixed one.
    std::array<std::unique_ptr<cValuePointer>, 4> holders;
    holders[0] = std::make_unique<cValuePointer>(new cCountingValue);
    for (int i = 1; i < 4; ++i) holders[i] = std::make_unique<cValuePointer>(*holders[0]);
    EXPECT_EQ(holders[0]->UseCount(), 4);
    std::string where = "order";
    for (int i : order) where += " " + std::to_string(i);
    for (int step = 0; step < 4; ++step) {
      // Checked before each release: while at least one holder is left, the object must live.
      EXPECT_EQ(cCountingValue::deleted, 0) << where << " before step " << step;
      holders[order[step]].reset();
    }
    EXPECT_EQ(cCountingValue::made, 1) << where;
    EXPECT_EQ(cCountingValue::deleted, 1) << where;
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(CountedPointer, AssignmentSharesOrKeeps) {
  cValuePointer a(new cCountingValue);
  cValuePointer b(a);
  cValuePointer& alias = a;
  a = alias;  // self-assignment
  EXPECT_EQ(a.UseCount(), 2);
  b = a;  // already sharing
  EXPECT_EQ(a.UseCount(), 2);
  EXPECT_EQ(cCountingValue::deleted, 0);

  cValuePointer c(new cCountingValue);
  c = a;  // c lets its own object go and joins a
  EXPECT_EQ(cCountingValue::deleted, 1);
  EXPECT_EQ(a.UseCount(), 3);
  EXPECT_EQ(c.Get(), a.Get());

  // Only a moves to the new object; b and c go on sharing the first one, which therefore stays
  // alive.
  a.Reset(new cCountingValue);
  EXPECT_EQ(a.UseCount(), 1);
  EXPECT_EQ(b.UseCount(), 2);
  a.Reset(a.Get());  // handing back its own object makes no second owner
  EXPECT_EQ(cCountingValue::deleted, 1);
  b = cValuePointer();
  c = cValuePointer();
  // The second deletion is the first object, let go by b and c. The one that a holds is still
  // alive here, so the count is not 3.
  EXPECT_EQ(cCountingValue::deleted, 2);
}

TEST_F(CountedPointer, EmptyPointerHasItsOwnCount) {
  cValuePointer empty;
  EXPECT_TRUE(empty.IsEmpty());
  // An empty value pointer counts itself as a holder, so copies of it raise the count although
  // there is no object.
  EXPECT_EQ(empty.UseCount(), 1);
  cValuePointer copy(empty);
  EXPECT_EQ(empty.UseCount(), 2);
  cValuePointer other;
  // Assignment compares the pointees, not the counts: both are null, so other keeps its own count
  // of 1.
  other = empty;  // both empty: the same (null) pointee, nothing changes
  EXPECT_EQ(other.UseCount(), 1);
  cValuePointer full(new cCountingValue);
  full = empty;
  EXPECT_EQ(cCountingValue::deleted, 1);
  // The pointee of full differed from null, so it let its object go and joined this count. The
  // three holders are empty, copy and full; other stayed apart.
  EXPECT_EQ(empty.UseCount(), 3);
}

// A node that counts like cCountingValue; its clone copies the children too.
class cCountingNode : public cInnerNode {
 public:
  cCountingNode() { ++made; }
  ~cCountingNode() override { ++deleted; }
  cNode* Clone() const override {
    auto copy = new cCountingNode;
    CopyInnerInto(*copy);
    return copy;
  }
  static inline int made = 0;
  static inline int deleted = 0;
};

TEST_F(CountedPointer, NodesCountTheirHoldersInThemselves) {
  // The node counters are separate from those of cCountingValue, and SetUp does not clear them.
  cCountingNode::made = cCountingNode::deleted = 0;
  // Unlike an empty value pointer, an empty node pointer answers 0, because the count lives in the
  // node and there is none.
  EXPECT_EQ(cNodePointer().UseCount(), 0);
  cNodePointer a(new cCountingNode);
  cNodePointer b(a);
  cNodePointer& alias = a;
  a = alias;
  EXPECT_EQ(a.UseCount(), 2);
  cNodePointer moved(std::move(b));
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from pointer is empty
  // A move hands the share over without changing the count: the two holders are now a and moved.
  EXPECT_EQ(a.UseCount(), 2);
  a.Reset(a.Get());  // handing back its own node makes no second owner
  EXPECT_EQ(a.UseCount(), 2);
  a = cNodePointer();
  EXPECT_EQ(cCountingNode::deleted, 0);
  moved = cNodePointer();
  EXPECT_EQ(cCountingNode::deleted, 1);

  // A tree goes with its last holder, children and all; a clone is a tree of its own.
  cNodePointer root(new cCountingNode);
  for (int i = 0; i < 2; ++i) static_cast<cInnerNode*>(root.Get())->AddChild(cNodePointer(new cCountingNode));
  cNodePointer copy(root, cNodePointer::CloneTree{});
  // One node from the first half of the test, three for the tree (a root and two children) and
  // three for its clone.
  EXPECT_EQ(cCountingNode::made, 7);
  root = cNodePointer();
  // The single node and the three of the original tree are gone; the clone's three must be
  // untouched, or the count would be higher.
  EXPECT_EQ(cCountingNode::deleted, 4);
  ASSERT_EQ(static_cast<cInnerNode*>(copy.Get())->children.size(), 2U);
  copy = cNodePointer();
  EXPECT_EQ(cCountingNode::deleted, 7);
}

std::string Printed(const cValuePointer& v) {
  std::ostringstream out;
  v.Print(out);
  return out.str();
}

class Values : public bustest::BusTest {
 protected:
  cVariables scope;
  cValuePointer Var(const char* name) { return cValuePointer(new cVTVar(name, &scope)); }
  // The write goes through a temporary reference: scope and name find the variable, not the object
  // that was declared.
  void Assign(const char* name, cNumber value) { scope.SetNumericValue(cVTVar(name, &scope), value); }
};

TEST_F(Values, VariableReferenceReadsTheScopeEachTime) {
  cValuePointer x = Var("x");
  scope.DeclareVariable(x);
  Assign("x", {25, 1});
  EXPECT_EQ(Printed(x), "x (2.5)");
  Assign("x", {3, 0});
  EXPECT_EQ(Printed(x), "x (3)");
  // Cloned while x holds 3, yet it prints the later state, so a clone copies the reference and not
  // the value.
  cValuePointer copy = x->Clone();
  Assign("x", cNumber::None());
  EXPECT_EQ(Printed(copy), "x (-)");
}

// The channel number is cut towards zero, neither rounded nor floored: 2.7 gives 2 and -0.5 gives
// 0. Without a channel, or with one that has no value, the full name is empty.
TEST_F(Values, ChannelVariableNames) {
  cValuePointer n = Var("n");
  scope.DeclareVariable(n);
  struct Case {
    const char* name;
    cValuePointer channel;
    cNumber n;
    const char* fullName;
  } cases[] = {
      {"fixed channel 3", cValuePointer(new cVTChannel(3)), {}, "Fo(#3)"},
      {"n holding 2.7", n, {27, 1}, "Fo(#2)"},
      {"n holding -0.5", n, {-5, 1}, "Fo(#0)"},
      {"n without value", n, cNumber::None(), ""},
      {"no channel yet", cValuePointer(), {}, ""},
  };
  for (auto& c : cases) {
    // Must come before the name is read, since the name is formed from the value that n holds at
    // that moment.
    Assign("n", c.n);
    auto fo = new cVTVarCh("Fo", &scope);
    cValuePointer holder(fo);
    EXPECT_EQ(fo->SetChannel(c.channel), !c.channel.IsEmpty()) << c.name;
    EXPECT_EQ(fo->GetName(), c.fullName) << c.name;
    // The clone lives only until the end of this statement, so its name is read within it.
    EXPECT_EQ(dynamic_cast<cVTVarCh&>(*fo->Clone()).GetName(), c.fullName) << c.name << " (clone)";
  }
}

// Only a fixed channel or a plain variable will do. The number 3 and the text "3" are refused
// although they look like channels, and a refusal leaves channel 4 in place.
TEST_F(Values, SetChannelRefusesOtherValues) {
  cVTVarCh fo("Fo", &scope);
  ASSERT_TRUE(fo.SetChannel(cValuePointer(new cVTChannel(4))));
  const cValuePointer refused[] = {
      cValuePointer(new cVTNumber(cNumber(3, 0))),
      cValuePointer(new cVTText("3", cVTText::kindLiteral)),
      cValuePointer(new cVTVarCh("Other", &scope)),
      cValuePointer(),
  };
  for (const auto& value : refused) {
    EXPECT_FALSE(fo.SetChannel(value));
    EXPECT_EQ(fo.GetChannelNumber(), 4);
  }
}

TEST_F(Values, WrongValueKindsAreReportedAndDropped) {
  cValuePointer x = Var("x");
  scope.DeclareVariable(x);
  Assign("x", {7, 0});
  auto s = new cVTStringVar("s", &scope);
  cValuePointer sHolder(s);
  scope.DeclareStringVariable(sHolder);
  scope.SetStringValueByName("s", "kept");

  // The complaints are printed to standard output, so they are captured and compared as one text,
  // in the order of the three calls.
  testing::internal::CaptureStdout();
  dynamic_cast<cVTVar&>(*x).SetValue(cValuePointer(new cVTText("9", cVTText::kindLiteral)));
  dynamic_cast<cVTVar&>(*x).SetValue(cValuePointer());
  s->SetValue(cValuePointer(new cVTNumber(cNumber(9, 0))));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error in cVTVarBase::SetValue\n"
            "Error in cVTVarBase::SetValue\n"
            "Error in cVTStringVar::SetValue\n");
  EXPECT_EQ(Printed(x), "x (7)");
  EXPECT_EQ(Printed(sHolder), "kept");

  // After the refusals, values of the right kind must still get through to the same variables.
  dynamic_cast<cVTVar&>(*x).SetValue(cValuePointer(new cVTNumber(cNumber(15, 1))));
  s->SetValue(cValuePointer(new cVTText("new", cVTText::kindIdentifier)));
  // Assigns s its own text through a second reference, so the content must still be "new"
  // afterwards.
  s->SetValue(cValuePointer(new cVTStringVar("s", &scope)));  // a string variable is a text too
  EXPECT_EQ(Printed(x), "x (1.5)");
  EXPECT_EQ(Printed(sHolder), "new");
}

// A token prints its number and not its line, so 281 appears and 12 does not. The clone must be
// another object with the same output.
TEST_F(Values, PrintAndClone) {
  struct Case {
    cValuePointer value;
    const char* printed;
  } cases[] = {
      {cValuePointer(new cVTNumber(cNumber(15, 1))), "1.5"},
      {cValuePointer(new cVTNumber(cNumber::None())), "-"},
      {cValuePointer(new cVTText(wxString::FromUTF8("Grüße"), cVTText::kindIdentifier)), "Grüße"},
      {cValuePointer(new cVTToken(281, 12)), "281"},
      {cValuePointer(new cVTChannel(-2)), "-2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printed(c.value), c.printed);
    cValuePointer clone = c.value->Clone();
    EXPECT_NE(clone.Get(), c.value.Get());
    EXPECT_EQ(Printed(clone), c.printed);
  }
  // Copies the object out of the clone, whose holder is gone at the end of the statement. Kind and
  // line do not show in the printed text and are therefore checked here.
  auto text = dynamic_cast<cVTText&>(*cVTText("a", cVTText::kindIdentifier).Clone());
  EXPECT_EQ(text.GetKind(), cVTText::kindIdentifier);
  EXPECT_EQ(cVTStringVar("s", &scope).GetKind(), cVTText::kindStringVariable);
  auto token = dynamic_cast<cVTToken&>(*cVTToken(7, 42).Clone());
  EXPECT_EQ(token.GetLine(), 42);
}

// Decimals are rounded to three places (12.3456 gives 12346 with 3 decimals) and trailing zeros
// dropped. Times become seconds: 1:30:15 is 3600 + 1800 + 15 = 5415. A fraction in the hours is
// cut, so 7.9:30 counts as 7:30, or 27000. Hours too large for the number give no value.
TEST(NumberLiterals, DecimalAndTimeOfDay) {
  struct Case {
    const char* text;
    bool clock;
    cNumber expected;
  } cases[] = {
      // clang-format off
      {"007",         false, {7, 0}},
      {"12.3456",     false, {12346, 3}},
      {"2.50",        false, {25, 1}},
      {"0:00",        true,  {0, 0}},
      {"08:00",       true,  {28800, 0}},
      {"12:30",       true,  {45000, 0}},
      {"1:30:15",     true,  {5415, 0}},
      {"23:59:59",    true,  {86399, 0}},
      {"1:30",        true,  {5400, 0}},
      {"7.9:30",      true,  {27000, 0}},
      {"99999999:00", true,  cNumber::None()},
      // clang-format on
  };
  for (const auto& c : cases) {
    cNumber n = cVTNumber(c.text, c.clock).GetNumber();
    // Comparing both parts also pins the form: 2.50 must be stored as 25 with one decimal, not as
    // 250 with two.
    EXPECT_EQ(n.scaled, c.expected.scaled) << c.text;
    EXPECT_EQ(n.decimals, c.expected.decimals) << c.text;
  }
}

}  // namespace values_test
