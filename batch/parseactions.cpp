/*
 * Builds the syntax tree of a batch program from the nodes of its parts: an action wraps them in a
 * new node or hangs them on the node of their keyword or operator. Lists grow through AppendTo and
 * are later kept whole or dissolved into the node that uses them. Subroutines go to
 * program.runContext instead of the tree, and variables are declared in program.variables. Faults
 * are reported through program, and the Program action has runContext check the finished body.
 */
#include "batch/parseactions.h"

#include "batch/actionnode.h"
#include "batch/assignnodes.h"
#include "batch/batchparser.h"
#include "batch/batchtokens.h"
#include "batch/commandnode.h"
#include "batch/condnode.h"
#include "batch/expressionnodes.h"
#include "batch/subroutinenodes.h"
#include "batch/switchnodes.h"
#include "core/tools/traceline.h"

namespace {

cNodePointer Leaf(const cValuePointer& value) {
  auto node = new cNode();
  node->value = value;
  return cNodePointer(node);
}

template <class T>
T* As(const cNodePointer& node) {
  return dynamic_cast<T*>(node.Get());
}

// A fresh node holding the children in order; empty ones are left out.
cNodePointer With(cInnerNode* fresh, std::initializer_list<cNodePointer> children) {
  cNodePointer node(fresh);
  for (const auto& child : children) fresh->AddChild(child);
  return node;
}

bool ContainsLineEnd(const cNode* node) {
  if (dynamic_cast<const cLineEndNode*>(node) != nullptr) return true;
  auto inner = dynamic_cast<const cInnerNode*>(node);
  if (inner == nullptr) return false;
  for (const auto& child : inner->children)
    if (ContainsLineEnd(child.Get())) return true;
  return false;
}

// Adds every child of a container list in order; the container itself is not kept.
void AddChildrenOf(cInnerNode& target, const cNodePointer& list) {
  if (auto container = As<cInnerNode>(list))
    for (const auto& child : container->children) target.AddChild(child);
}

// An empty list is created from the members, a matching one grows in place, and one of another
// type comes back unchanged with refused set and the members dropped. refused leaves the report to
// the caller, which has the message and the access to program.
template <class List>
cNodePointer AppendTo(const cNodePointer& list, std::initializer_list<cNodePointer> members, bool& refused) {
  refused = false;
  if (!list) {
    cNodePointer made(new List());
    for (const auto& member : members) As<List>(made)->AddChild(member);
    return made;
  }
  auto typed = As<List>(list);
  if (typed == nullptr) {
    refused = true;
    return list;
  }
  for (const auto& member : members) typed->AddChild(member);
  return list;
}

}  // namespace

void cParseActions::Error(const char* message) { program.Error(message); }

// With leaves out empty children, so a missing block gets a bare node to hold its position.
// Without it a case with no statements would have two children, and TimeSwitch, which insists on
// three, would refuse it.
cNodePointer cParseActions::BlockOrEmpty(const cNodePointer& block) const {
  return block ? block : cNodePointer(new cNode());
}

cNodePointer cParseActions::Program(const cNodePointer& body) {
  cBatchRunContext& context = program.runContext;
  // The body is returned whatever the check says; a fault shows only in the error reported to
  // program. The context's own text is used when it names a line and program.errorLine is still
  // -1.
  if (context.Check(body)) return body;
  if (context.errorLine > 0 && program.errorLine == -1)
    program.ReportError(context.errorText, context.errorLine, program.scanner.GetLineNr());
  else
    Error("unknown error");
  return body;
}

cNodePointer cParseActions::IncludeListEnd(const cNodePointer& list, const cNodePointer& lineEnd) {
  auto container = As<cInnerNode>(list);
  if (container == nullptr) return lineEnd;
  container->AddChild(lineEnd);
  return list;
}

cNodePointer cParseActions::Include() {
  Error("include not implemented yet");
  return {};
}

cNodePointer cParseActions::NewList(const cNodePointer& member) { return With(new cInnerNode(), {member}); }

cNodePointer cParseActions::Append(const cNodePointer& list, std::initializer_list<cNodePointer> members,
                                   const char* message) {
  bool refused = false;
  cNodePointer result = AppendTo<cInnerNode>(list, members, refused);
  // A null message makes the refusal silent: the old list comes back without the new members.
  if (refused && message != nullptr) Error(message);
  return result;
}

cNodePointer cParseActions::AppendStringPart(const cNodePointer& list, const cNodePointer& part) {
  bool refused = false;
  cNodePointer result = AppendTo<cStringNode>(list, {part}, refused);
  if (refused) Error("error evaluating opt_stringpartlist");
  return result;
}

cNodePointer cParseActions::NewCaseList(const cNodePointer& member) { return With(new cCaseNode(), {member}); }

cNodePointer cParseActions::AppendCase(const cNodePointer& list, const cNodePointer& member) {
  bool refused = false;
  cNodePointer result = AppendTo<cCaseNode>(list, {member}, refused);
  if (refused) Error("error evaluating tscaseparamlist tscaseparam");
  return result;
}

// Walks from one false branch to the next and returns the condition that has none yet. The result
// is a borrowed pointer, for use while chain holds its nodes. An empty chain, or a false branch
// that is no cCondNode, such as a plain else block, ends the walk with null and an error.
cCondNode* cParseActions::LastOfChain(const cNodePointer& chain) {
  auto node = As<cCondNode>(chain);
  while (node != nullptr && node->HasFalseBranch()) {
    cNodePointer next = node->GetFalseBranch();
    node = As<cCondNode>(next);
  }
  if (node == nullptr) Error("error parsing elseiflist");
  return node;
}

void cParseActions::AttachElse(cCondNode& last, const cNodePointer& elsePart) {
  // roles holds the child index where the false branch belongs. The part can only be appended when
  // that is the next free place: with index 3 the node must have exactly three children. Otherwise
  // the part is dropped and only traced, with no error in program.
  int32_t index = last.roles[cCondNode::roleFalseBranch];
  if (index == static_cast<int32_t>(last.children.size()))
    last.AddChild(elsePart);
  else
    WriteTraceLine("error set false tree");
}

cNodePointer cParseActions::If(const cNodePointer& condition, const cNodePointer& lineEnd, const cNodePointer& block,
                               const cNodePointer& elseIfs, const cNodePointer& elseBlock) {
  cNodePointer node = With(new cCondNode(cCondNode::kindIf), {condition, lineEnd, BlockOrEmpty(block)});
  auto cond = As<cCondNode>(node);
  if (elseBlock && !ContainsLineEnd(elseBlock.Get())) {
    cond->AddChild(elseIfs);
  } else if (elseIfs) {
    // For if A, elseif B, elseif C, else D, the chain starting at B goes under A, and D goes under
    // C, the last link, so the alternatives nest one inside the other.
    cond->AddChild(elseIfs);
    cCondNode* last = LastOfChain(elseIfs);
    if (last != nullptr && elseBlock) AttachElse(*last, elseBlock);
  } else {
    cond->AddChild(elseBlock);
  }
  return node;
}

cNodePointer cParseActions::ElseIf(const cNodePointer& condition, const cNodePointer& lineEnd,
                                   const cNodePointer& block) {
  return With(new cCondNode(cCondNode::kindIf), {condition, lineEnd, BlockOrEmpty(block)});
}

cNodePointer cParseActions::ElseIfChain(const cNodePointer& chain, const cNodePointer& elseIf) {
  if (!chain) return elseIf;
  // Each new link goes on the last one while the head is returned, so chain stays the pointer that
  // If adds to its node.
  if (cCondNode* last = LastOfChain(chain)) AttachElse(*last, elseIf);
  return chain;
}

cNodePointer cParseActions::While(const cNodePointer& condition, const cNodePointer& lineEnd,
                                  const cNodePointer& block) {
  return With(new cCondNode(cCondNode::kindWhile), {condition, lineEnd, BlockOrEmpty(block)});
}

cNodePointer cParseActions::Wait(const cNodePointer& condition, const cNodePointer& lineEnd) {
  // The condition is stored negated, so it is true as long as the wait has to go on: waiting for x
  // > 3 holds !(x > 3). The bare node fills the block position, as a wait has no statements.
  cNodePointer negation = With(new cUnOpNode('!'), {condition});
  return With(new cCondNode(cCondNode::kindWait), {negation, lineEnd, cNodePointer(new cNode())});
}

cNodePointer cParseActions::DoUntil(const cNodePointer& block, const cNodePointer& condition,
                                    const cNodePointer& lineEnd) {
  return With(new cCondNode(cCondNode::kindDo), {condition, lineEnd, BlockOrEmpty(block)});
}

cNodePointer cParseActions::For(const cNodePointer& start, const cNodePointer& direction, const cNodePointer& limit,
                                const cNodePointer& step, const cNodePointer& lineEnd, const cNodePointer& block) {
  cNodePointer node = With(new cForNode(), {start});
  auto loop = As<cForNode>(node);
  // The loop variable is read from the value of the start assignment; a missing start, or one
  // whose value is no variable, ends in the error.
  auto variable = start ? dynamic_cast<const cVTVarBase*>(start->value.Get()) : nullptr;
  if (variable == nullptr) {
    Error("error evaluating assign in for-loop");
    return {};
  }
  auto token = direction ? dynamic_cast<const cVTToken*>(direction->value.Get()) : nullptr;
  int32_t code = token != nullptr ? token->GetCode() : 0;
  if (code != batchtoken::TO && code != batchtoken::DOWNTO) {
    Error("error evaluating downto in for-loop");
    return {};
  }
  bool up = code == batchtoken::TO;

  // The step defaults to 1, and the operator, not the step, carries the direction. A loop on i
  // from 10 DOWNTO 1 without a step becomes i = i - 1 with the test i >= 1, so the limit itself is
  // included.
  cNodePointer one = Leaf(cValuePointer(new cVTNumber(cNumber(1, 0))));
  // Clone gives each of these nodes its own copy of the variable, so none shares a value object
  // with the start assignment.
  cNodePointer increment = With(new cBinOpNode(up ? '+' : '-'), {Leaf(variable->Clone()), step ? step : one});
  loop->AddChild(With(new cAssignNode(variable->Clone()), {increment}));
  loop->AddChild(With(new cBinOpNode(up ? batchtoken::LE : batchtoken::GE), {Leaf(variable->Clone()), limit}));

  loop->AddChild(lineEnd);
  loop->AddChild(BlockOrEmpty(block));
  return node;
}

cNodePointer cParseActions::Gosub(const cNodePointer& name, const cNodePointer& arguments,
                                  const cNodePointer& lineEnd) {
  const cVTText* text = name ? name->GetTextValue() : nullptr;
  if (text == nullptr) {
    Error("error parsing gosub");
    return {};
  }
  cNodePointer node(new cGosubNode(text->GetText()));
  // The argument list is dissolved: its members become direct children, and the line end comes
  // after them as the last child.
  AddChildrenOf(*As<cGosubNode>(node), arguments);
  As<cGosubNode>(node)->AddChild(lineEnd);
  return node;
}

cNodePointer cParseActions::TimeSwitch(const cNodePointer& lineEnd, const cNodePointer& cases) {
  cNodePointer node(new cSwitchNode());
  auto timeSwitch = As<cSwitchNode>(node);
  timeSwitch->AddChild(lineEnd);
  auto list = As<cInnerNode>(cases);
  if (list == nullptr) return node;
  for (const auto& entry : list->children) {
    auto triple = As<cInnerNode>(entry);
    if (triple == nullptr) {
      Error("error parsing timeswitch - in2");
    } else if (triple->children.size() != 3) {
      // Case fills in a missing block, so for its entries a wrong count means that the case node
      // or the line end was empty.
      Error("error parsing timeswitch - childcount not 3");
    } else if (As<cCaseNode>(triple->children[0]) == nullptr) {
      Error("error parsing timeswitch - no casenode");
    } else {
      // Copies first: the switch takes the children over and becomes their parent.
      cNodePointer caseNode = triple->children[0], caseLineEnd = triple->children[1], block = triple->children[2];
      timeSwitch->AddCase(caseNode);
      timeSwitch->AddChild(caseLineEnd);
      timeSwitch->AddChild(block);
    }
  }
  return node;
}

cNodePointer cParseActions::Case(const cNodePointer& caseNode, const cNodePointer& lineEnd, const cNodePointer& block) {
  // A temporary triple that TimeSwitch takes apart again by the places 0, 1 and 2, so the order
  // matters.
  return With(new cInnerNode(), {caseNode, lineEnd, BlockOrEmpty(block)});
}

cNodePointer cParseActions::FromToStep(const cNodePointer& from, const cNodePointer& to, const cNodePointer& step) {
  return With(new cFromToStepNode(), {from, to, step});
}

cNodePointer cParseActions::Subroutine(const cNodePointer& name, const cNodePointer& parameters,
                                       const cNodePointer& lineEnd, const cNodePointer& locals,
                                       const cNodePointer& block) {
  const cVTText* text = name ? name->GetTextValue() : nullptr;
  if (text == nullptr) {
    Error("error evaluating subroutine");
    return {};
  }
  cNodePointer node(new cSubroutineNode(text->GetText()));
  auto subroutine = As<cSubroutineNode>(node);
  subroutine->AddChild(lineEnd);
  wxString error;
  // The first refusal stops both loops: if the second parameter is refused, neither the third nor
  // any local variable is tried, and error keeps that text for the report below.
  if (auto list = As<cInnerNode>(parameters))
    for (size_t i = 0; i < list->children.size() && error.empty(); ++i)
      error = subroutine->AddParameter(list->children[i]->value);
  if (auto list = As<cInnerNode>(locals))
    for (size_t i = 0; i < list->children.size() && error.empty(); ++i)
      error = subroutine->AddLocalVariable(list->children[i]->value);
  subroutine->AddChild(block);
  if (!error.empty())
    program.ReportError(error, program.scanner.GetLineNr(), program.scanner.GetLineNr());
  else if (!program.runContext.AddSubroutine(subroutine->name, node))
    Error("error inserting subroutine");
  // Empty on success as well: the subroutine is handed to runContext under its name and does not
  // join the tree around its definition.
  return {};
}

cNodePointer cParseActions::Line(const cNodePointer& statement, const cNodePointer& lineEnd) {
  return With(new cInnerNode(), {statement, lineEnd});
}

cNodePointer cParseActions::Break() {
  Error("break not implemented yet");
  return {};
}

cNodePointer cParseActions::Action(const cNodePointer& token, std::initializer_list<cNodePointer> operands,
                                   const char* message) {
  auto node = As<cInnerNode>(token);
  if (node == nullptr) {
    Error(message);
    return {};
  }
  for (const auto& operand : operands) node->AddChild(operand);
  return token;
}

cNodePointer cParseActions::Step(const cNodePointer& token, const cNodePointer& variable, const char* message) {
  if (auto node = As<cActionNode>(token))
    node->AddChild(variable);
  else
    Error(message);
  // Unlike Action, this returns the token after an error too.
  return token;
}

// command must be a cCommandNode, since the cast is used untested; both callers see to it. Without
// a handler the command is accepted as it is. acceptedWithoutNode drops the node quietly, and any
// answer other than these two accepting ones drops it with an error.
cNodePointer cParseActions::Checked(const cNodePointer& command, const wxString& nameSpace, const wxString& name,
                                    const char* message) {
  if (program.commandHandler == nullptr) return command;
  int32_t answer = program.commandHandler->CheckCommand(nameSpace, name, *As<cCommandNode>(command));
  if (answer == cBatchCommandHandler::accepted) return command;
  if (answer != cBatchCommandHandler::acceptedWithoutNode) Error(message);
  return {};
}

cNodePointer cParseActions::Card(const cNodePointer& token, const cNodePointer& text) {
  auto node = As<cCommandNode>(token);
  if (node == nullptr) {
    Error("error evaluating card command");
    return {};
  }
  // Added before the check, so that the handler gets the complete command.
  node->AddChild(text);
  return Checked(token, "card", wxString(), "error evaluating card command");
}

cNodePointer cParseActions::ObjectCommand(const cNodePointer& nameSpace, const cNodePointer& command,
                                          const cNodePointer& parameters) {
  const cVTText* space = nameSpace ? nameSpace->GetTextValue() : nullptr;
  const cVTText* name = command ? command->GetTextValue() : nullptr;
  if (space == nullptr || name == nullptr) {
    Error("error evaluating Quorvantel command");
    return {};
  }
  cNodePointer node(new cCommandNode(space->GetText(), name->GetText()));
  AddChildrenOf(*As<cCommandNode>(node), parameters);
  return Checked(node, space->GetText(), name->GetText(), "error evaluating Quorvantel command");
}

cNodePointer cParseActions::String(const cNodePointer& parts) {
  return parts ? parts : cNodePointer(new cStringNode());
}

cNodePointer cParseActions::StringOp(const cNodePointer& left, const cNodePointer& right) {
  return With(new cStringOpNode(), {left, right});
}

cNodePointer cParseActions::Variable(const cNodePointer& variable) {
  if (!variable || !program.variables.DeclareVariable(variable->value)) Error("Error evaluating variable");
  return variable;
}

cNodePointer cParseActions::ChannelVariable(const cNodePointer& variable, const cNodePointer& channel) {
  auto withChannel = variable ? dynamic_cast<cVTVarCh*>(variable->value.Get()) : nullptr;
  if (withChannel == nullptr)
    Error("error evaluating VARCH chan");
  else if (!channel || !withChannel->SetChannel(channel->value))
    Error("error evaluating channel number");
  // Declared after SetChannel, so an accepted channel is already set on the value that is
  // declared.
  if (variable) program.variables.DeclareVariable(variable->value);
  return variable;
}

cNodePointer cParseActions::StringVariable(const cNodePointer& variable) {
  if (!variable || !program.variables.DeclareStringVariable(variable->value)) Error("Error evaluating stringvariable");
  return variable;
}

cNodePointer cParseActions::Assign(const cNodePointer& variable, const cNodePointer& expression) {
  return With(new cAssignNode(variable ? variable->value : cValuePointer()), {expression});
}

cNodePointer cParseActions::StringAssign(const cNodePointer& variable, const cNodePointer& expression) {
  return With(new cStringAssignNode(variable ? variable->value : cValuePointer()), {expression});
}

cNodePointer cParseActions::Binary(const cNodePointer& left, const cNodePointer& op, const cNodePointer& right,
                                   const char* message) {
  auto node = As<cBinOpNode>(op);
  if (node == nullptr) {
    if (message != nullptr) Error(message);
    return left;
  }
  // Folding comes before the operands are attached: a folded node replaces the whole operation,
  // and op is left unused. Otherwise op, the operator's own node, takes left and right in that
  // order and becomes the result.
  if (cNodePointer folded = FoldBinaryOperation(*node, left, right)) return folded;
  node->AddChild(left);
  node->AddChild(right);
  return op;
}

cNodePointer cParseActions::Equal(const cNodePointer& left, const cNodePointer& right) {
  return Binary(left, cNodePointer(new cBinOpNode('=')), right, nullptr);
}

cNodePointer cParseActions::Negate(const cNodePointer& minus, const cNodePointer& operand) {
  // The minus arrives as a binary operator node, so its op is carried into a new cUnOpNode; Not
  // gets a unary node already and uses it in place.
  auto sign = As<cBinOpNode>(minus);
  if (sign == nullptr) {
    Error("error evaluating -");
    return minus;
  }
  cNodePointer node(new cUnOpNode(sign->op));
  if (cNodePointer folded = FoldUnaryOperation(*As<cUnOpNode>(node), operand)) return folded;
  As<cUnOpNode>(node)->AddChild(operand);
  return node;
}

cNodePointer cParseActions::Not(const cNodePointer& op, const cNodePointer& operand) {
  auto node = As<cUnOpNode>(op);
  if (node == nullptr) {
    Error("error evaluating !");
    return op;
  }
  // Tried before the operand is attached, as in Binary, so op is still bare when a folded node
  // replaces it.
  if (cNodePointer folded = FoldUnaryOperation(*node, operand)) return folded;
  node->AddChild(operand);
  return op;
}
