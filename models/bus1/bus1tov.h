// The first bus generation: five models that are the bus fluorometer with a name and a few construction
// constants, and the multichannel fluorometer, one instrument with four measuring heads of which "CHANNEL"
// selects one. Its files: bus1tov.cpp (the models and their makers) and multiplex.cpp (the head switch
// "C72", the head's gains "YS" and the selected head in "S").
#pragma once
#include "devices/bustov/bustov.h"

struct cModelArguments;

// One model of the generation: the number it stores, whether it has the far-red switches, whether it may
// drive the clock alone.
struct cBus1Model {
  int modelNumber;
  const char* name;
  bool farRed;
  bool drivesClock;
};

class cBus1Tov : public cBusTov {
 public:
  cBus1Tov(const cBus1Model& model, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
           const wxString& comment, int spare, bool cwOmitted);
  bool CanDriveClock() const override { return model.drivesClock; }
  wxString ModelName() const override { return model.name; }
  // The last construction step: a live device builds its settings list, a virtual one does not poll.
  void Complete();

 private:
  const cBus1Model& model;
};

// "ROP" on and the chart at 500 ms from the start.
class cBramel2Tov : public cBus1Tov {
 public:
  cBramel2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
              bool cwOmitted);
};

class cMultiplexTov : public cBus1Tov {
 public:
  cMultiplexTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                int spare, bool cwOmitted);
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // The bus fluorometer's list, then "CHANNEL".
  void BuildSettingsList() override;
  // "CHANNEL" switches the head and reads its gains back.
  void SetNumericSetting(const wxString& name, int value) override;

 private:
  void DecodeHeadSettings(const wxString& answer);
  void DecodeSelectedHead(const wxString& answer);
};

// The factory's makers, by model type: 0, 1, 2, 17, 20 and 38.
cDevice* MakeBramelTov(const cModelArguments& arguments);
cDevice* MakeSarnTov(const cModelArguments& arguments);
cDevice* MakeQuadSarnTov(const cModelArguments& arguments);
cDevice* MakeBramel2Tov(const cModelArguments& arguments);
cDevice* MakeMultiplexTov(const cModelArguments& arguments);
cDevice* MakeMirdoTov(const cModelArguments& arguments);
