// Live spectra of the bus fluorometers against the simulator: the instrument flags a spectrum in the status
// reply's sensor data, the model acknowledges the flag, reads "XS" and delivers the spectrum, which the
// spectrum page's data model then shows. Every model family that has a spectrometer, on the real factory.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/spectrum.h"
#include "devices/bustov/bustov.h"
#include "models/algae/algaetov.h"
#include "models/bus2/busmodels.h"
#include "spectrum/model/spectrumprovider.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace spectrum_sim_test {

constexpr int kAddress = 6;

// Wavelength 300 + 0.5 x pixel nm; the reference integration time twice the integration time doubles each
// sample on the page; the third sample is missing.
const std::string kSpectrum = R"({"coefficients": [300.0, 0.5, 0, 0, 0, 0], "reference_time": 200,
    "integration_time": 100, "averaging": 3, "offset": 2, "par": 120, "depth": 25, "temperature": null,
    "samples": [10, 20, null, 40]})";

class LiveSpectrum : public DeviceFixture {
 protected:
  LiveSpectrum() {
    // The fixture's test models stand in for some of these types: the real classes are wanted here.
    ClearModelMakerOverrides();
    RegisterBusModels();
    RegisterAlgaeModels();
  }
};

TEST_F(LiveSpectrum, EveryModelWithASpectrometerDeliversItToTheSpectrumPage) {
  struct Row {
    int type;
    const char* model;
    const char* simulated;  // the simulator's model of the instrument
  } rows[] = {
      {28, "BRAMEL-TOV-III", "vell2"},     {36, "GORVE-TOV", "vell2"},        {3, "PILVO-TOV", "algae"},
      {4, "OMBREL-TOV", "algae"},          {0, "BRAMEL-TOV/C", "fluorometer"}, {2, "SARN-TOV QUAD", "fluorometer"},
      {17, "BRAMEL-TOV-II", "fluorometer"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.model);
    SimLine line(std::string(R"([{"name": "tov", "address": 6, "model": ")") + r.simulated +
                     R"(", "spectrum": )" + kSpectrum + "}]",
                 "spectrum.json");
    ASSERT_TRUE(line.Open());
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kAddress, r.type, 0x90, false, "", 0); });
    auto* tov = dynamic_cast<cBusTov*>(device);
    ASSERT_NE(tov, nullptr);
    EXPECT_EQ(tov->ModelName(), r.model);
    DataCatcher data;
    line.Run([] { return false; }, 100);  // the start-up queries

    auto spectra = [&] {
      std::vector<const cSpectrum*> found;
      for (const auto& entry : data.records)
        if (auto* spectrum = dynamic_cast<const cSpectrum*>(entry.get())) found.push_back(spectrum);
      return found;
    };
    tov->PollStatus();
    ASSERT_TRUE(line.Run([&] { return !spectra().empty(); }, 500)) << testing::PrintToString(line.Texts());
    EXPECT_EQ(line.Count("Ha1fd00"), 1) << "the flag acknowledged before the spectrum is read";
    EXPECT_EQ(line.Count("XS"), 2) << "the first spectrum asked again: its length is the device's once it comes twice";
    const cSpectrum& spectrum = *spectra()[0];
    EXPECT_EQ(spectrum.GetDescription(), "PAR: 120; Depth: 2.5");
    EXPECT_EQ(spectrum.GetSamples(), (std::vector<int32_t>{10, 20, NO_VALUE, 40}));

    cSpectrumChartDataProvider page;
    page.LoadSpectrum(spectrum);
    // Pixel 2 (the offset) onwards: 301.0, 301.5, (302.0 missing), 302.5 nm; the samples in ten-thousandths,
    // doubled by the integration times.
    EXPECT_EQ(page.spectrumPoints, (std::map<int, int>{{301000, 200000}, {301500, 400000}, {302500, 800000}}));

    // Acknowledged: the next status reply asks for no spectrum again.
    tov->PollStatus();
    line.Run([] { return false; }, 100);
    EXPECT_EQ(line.Count("XS"), 2);
    EXPECT_EQ(spectra().size(), 1u);
    collection.reset();  // before its port goes
  }
}

}  // namespace spectrum_sim_test
}  // namespace qvtest
