// terrain.json writes the generator's numbers as the command line does: the shortest decimal
// that reads back as the same float.
#include "export/TerrainDescription.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

TEST(TerrainDescription, FloatsAreWrittenAsTheirShortestDecimals)
{
    TerrainDescription d;
    d.persistence = 0.6f;
    d.noiseScale = 1.7f;
    d.maxHeight = 30.1f;
    d.directionToSun = {0.1f, 0.3f, -0.7f};
    d.gridOrigin = {-127.5f, 0.0f, -127.5f};
    const std::string text = TerrainJsonText(d);
    EXPECT_NE(text.find("\"persistence\": 0.6,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"noiseScale\": 1.7,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"maxHeight\": 30.1,"), std::string::npos) << text;

    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["generator"]["persistence"].get<double>(), 0.6);
    EXPECT_EQ(json["sun"]["directionToSun"], nlohmann::json::array({0.1, 0.3, -0.7}));
    EXPECT_EQ(json["grid"]["origin"], nlohmann::json::array({-127.5, 0.0, -127.5}));
    // Read back as floats, every number is the one the export held.
    EXPECT_EQ(json["generator"]["noiseScale"].get<float>(), 1.7f);
    EXPECT_EQ(json["grid"]["maxHeight"].get<float>(), 30.1f);
}
