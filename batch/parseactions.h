// The semantic actions of the batch grammar: they build the syntax tree, declare the program's variables,
// have object commands checked and register subroutines. An action that reports an error still leaves a
// value and the parse goes on; only the first error is kept.
#pragma once
#include <wx/string.h>

#include <initializer_list>

#include "batch/node.h"

class cBatchParser;
class cCondNode;

class cParseActions {
 public:
  explicit cParseActions(cBatchParser& program) : program(program) {}

  // Production 1: the body becomes the run context's root and the whole program is checked.
  cNodePointer Program(const cNodePointer& body);
  cNodePointer IncludeListEnd(const cNodePointer& list, const cNodePointer& lineEnd);
  cNodePointer Include();

  // A new container holding the member.
  cNodePointer NewList(const cNodePointer& member);
  // Adds the members to the container list, made when the list is empty; a list of another class is
  // reported with the message (none when null) and kept as it was.
  cNodePointer Append(const cNodePointer& list, std::initializer_list<cNodePointer> members, const char* message);
  cNodePointer AppendStringPart(const cNodePointer& list, const cNodePointer& part);
  cNodePointer NewCaseList(const cNodePointer& member);
  cNodePointer AppendCase(const cNodePointer& list, const cNodePointer& member);

  cNodePointer If(const cNodePointer& condition, const cNodePointer& lineEnd, const cNodePointer& block,
                  const cNodePointer& elseIfs, const cNodePointer& elseBlock);
  cNodePointer ElseIf(const cNodePointer& condition, const cNodePointer& lineEnd, const cNodePointer& block);
  cNodePointer ElseIfChain(const cNodePointer& chain, const cNodePointer& elseIf);
  cNodePointer While(const cNodePointer& condition, const cNodePointer& lineEnd, const cNodePointer& block);
  cNodePointer Wait(const cNodePointer& condition, const cNodePointer& lineEnd);
  cNodePointer DoUntil(const cNodePointer& block, const cNodePointer& condition, const cNodePointer& lineEnd);
  cNodePointer For(const cNodePointer& start, const cNodePointer& direction, const cNodePointer& limit,
                   const cNodePointer& step, const cNodePointer& lineEnd, const cNodePointer& block);
  cNodePointer Gosub(const cNodePointer& name, const cNodePointer& arguments, const cNodePointer& lineEnd);
  cNodePointer TimeSwitch(const cNodePointer& lineEnd, const cNodePointer& cases);
  cNodePointer Case(const cNodePointer& caseNode, const cNodePointer& lineEnd, const cNodePointer& block);
  cNodePointer FromToStep(const cNodePointer& from, const cNodePointer& to, const cNodePointer& step);
  cNodePointer Subroutine(const cNodePointer& name, const cNodePointer& parameters, const cNodePointer& lineEnd,
                          const cNodePointer& locals, const cNodePointer& block);

  cNodePointer Line(const cNodePointer& statement, const cNodePointer& lineEnd);
  cNodePointer Break();
  // An action statement with its operands; the token's node must be a container.
  cNodePointer Action(const cNodePointer& token, std::initializer_list<cNodePointer> operands, const char* message);
  // inc and dec: the token's node must be an action node.
  cNodePointer Step(const cNodePointer& token, const cNodePointer& variable, const char* message);
  cNodePointer Card(const cNodePointer& token, const cNodePointer& text);
  cNodePointer ObjectCommand(const cNodePointer& nameSpace, const cNodePointer& command,
                             const cNodePointer& parameters);

  // A quoted text; nothing between the quotes is an empty text, so it still counts as a parameter.
  cNodePointer String(const cNodePointer& parts);
  cNodePointer StringOp(const cNodePointer& left, const cNodePointer& right);
  cNodePointer Variable(const cNodePointer& variable);
  cNodePointer ChannelVariable(const cNodePointer& variable, const cNodePointer& channel);
  cNodePointer StringVariable(const cNodePointer& variable);
  cNodePointer Assign(const cNodePointer& variable, const cNodePointer& expression);
  cNodePointer StringAssign(const cNodePointer& variable, const cNodePointer& expression);

  // A binary operator other than '=': folded when both operands are literals.
  cNodePointer Binary(const cNodePointer& left, const cNodePointer& op, const cNodePointer& right, const char* message);
  cNodePointer Equal(const cNodePointer& left, const cNodePointer& right);
  cNodePointer Negate(const cNodePointer& minus, const cNodePointer& operand);
  cNodePointer Not(const cNodePointer& op, const cNodePointer& operand);

 private:
  void Error(const char* message);
  // The last node of an else-if chain; null, reported, when the chain holds a node that is no condition.
  cCondNode* LastOfChain(const cNodePointer& chain);
  void AttachElse(cCondNode& last, const cNodePointer& elsePart);
  cNodePointer BlockOrEmpty(const cNodePointer& block) const;
  // The command node checked by the handler: the node on 0, none on 1, none and reported on 2.
  cNodePointer Checked(const cNodePointer& command, const wxString& nameSpace, const wxString& name,
                       const char* message);

  cBatchParser& program;
};
