// Object commands (Namespace.Command with parameters, and the card statement): the language only files the
// parameters by kind; a command handler that the engine implements checks and executes them.
#pragma once
#include "batch/node.h"

#include <cstdint>
#include <vector>
#include <wx/string.h>

class cCommandNode;

class cBatchCommandHandler {
 public:
  static constexpr int32_t accepted = 0;
  static constexpr int32_t acceptedWithoutNode = 1;
  static constexpr int32_t rejected = 2;

  virtual ~cBatchCommandHandler() = default;
  // At parse time, before any parameter has a value: only names and kinds can be looked at.
  virtual int32_t CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) = 0;
  virtual void ExecuteCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) = 0;
};

class cCommandNode : public cInnerNode {
 public:
  static constexpr int32_t kindText = 0;
  static constexpr int32_t kindStringVariable = 1;
  static constexpr int32_t kindNumericVariable = 2;
  static constexpr int32_t kindNumber = 3;
  static constexpr int32_t kindUnusable = 4;

  cCommandNode(const wxString& nameSpace, const wxString& command) : namespaceName(nameSpace), commandName(command) {}

  wxString GetDescription() const override { return "command node: " + namespaceName + ": " + commandName; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;

  // One kind code per child, computed once.
  std::vector<int32_t> GetParameterKinds();
  // All parameters or none: texts as new values, variables and numbers shared.
  std::vector<cValuePointer> EvaluateParameters();

  wxString namespaceName;
  wxString commandName;
  bool kindsComputed = false;
  std::vector<int32_t> parameterKinds;

 private:
  void ClassifyParameters();
};
