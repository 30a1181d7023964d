// terrain.json writes the generator's numbers as the command line does: the shortest decimal
// that reads back as the same float.
#include "export/TerrainDescription.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

// Checks the text form of TerrainDescription in both directions. TerrainJsonText writes it, and
// the tests look at the raw text as well as the parsed values; ReadTerrainJson takes it back or
// refuses it with a reason. The refusals start from one good document and break a single thing at
// a time, so the reason can be tied to that change.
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
    // Reading as double is the strict test: 0.6f widened to double is about 0.60000002, so
    // equality with 0.6 holds only if the short decimal was written.
    EXPECT_EQ(json["generator"]["persistence"].get<double>(), 0.6);
    EXPECT_EQ(json["sun"]["directionToSun"], nlohmann::json::array({0.1, 0.3, -0.7}));
    EXPECT_EQ(json["grid"]["origin"], nlohmann::json::array({-127.5, 0.0, -127.5}));
    // Read back as floats, every number is the one the export held.
    EXPECT_EQ(json["generator"]["noiseScale"].get<float>(), 1.7f);
    EXPECT_EQ(json["grid"]["maxHeight"].get<float>(), 30.1f);
}

TEST(TerrainDescription, WhatIsWrittenReadsBackTheSame)
{
    TerrainDescription d;
    d.width = d.height = 256;
    d.maxHeight = 30.1f;
    d.gridOrigin = {-128.0f, 0.0f, -128.0f};
    d.directionToSun = {0.1f, 0.3f, -0.7f};
    d.castTowardsSun = {0.57735026f, 0.57735026f, 0.57735026f};
    // The largest 32-bit unsigned value, which a signed 32-bit reader could not hold.
    d.seed = 4294967295u;
    d.noiseSeed = 1999;
    d.noiseScale = 1.7f;
    d.persistence = 0.6f;
    d.octaves = 7;
    d.patchesPerSide = 10;
    d.heightImage = "media/hm.bmp";
    d.heightUnit = "1 unit = 40 m";
    d.commandLine = "-seed:4294967295 -scale:1.7";
    d.textureSize = 2048;
    d.created = "2026-12-17T08:15:00+0000";
    TerrainDescription back;
    std::string reason;
    ASSERT_TRUE(ReadTerrainJson(TerrainJsonText(d), back, reason)) << reason;
    // Comparing the two texts covers whatever the writer puts out, without naming the fields one
    // by one.
    EXPECT_EQ(TerrainJsonText(back), TerrainJsonText(d));
    EXPECT_EQ(back.castTowardsSun, d.castTowardsSun);
    EXPECT_EQ(back.heightUnit, d.heightUnit);
}

TEST(TerrainDescription, BrokenDescriptionsAreRefusedWithTheirReason)
{
    TerrainDescription d;
    d.width = d.height = 64;
    d.maxHeight = 30.0f;
    const nlohmann::json good = nlohmann::json::parse(TerrainJsonText(d));
    // Each row holds a change to the good document and a piece of the reason it must produce.
    // 18446744073709551615 is the largest unsigned 64-bit number and would turn into -1 in a
    // signed one; 1e300 is finite as a double but too large for a float.
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    } cases[] = {
        {"width missing", [](nlohmann::json& j) { j["grid"].erase("width"); }, "grid.width is missing"},
        {"width as text", [](nlohmann::json& j) { j["grid"]["width"] = "64"; }, "grid.width is missing or not a whole number"},
        {"width beyond the largest map", [](nlohmann::json& j) { j["grid"]["width"] = 2049; }, "outside 2 .. 2048"},
        {"width past 64 bits", [](nlohmann::json& j) { j["grid"]["width"] = 18446744073709551615ull; }, "outside 2 .. 2048"},
        {"height of 1", [](nlohmann::json& j) { j["grid"]["height"] = 1; }, "grid.height is 1, outside 2 .. 2048"},
        {"maximum height of 0", [](nlohmann::json& j) { j["grid"]["maxHeight"] = 0; }, "grid.maxHeight is not above 0"},
        {"maximum height past a float", [](nlohmann::json& j) { j["grid"]["maxHeight"] = 1e300; }, "not a finite number"},
        {"sun of two numbers", [](nlohmann::json& j) { j["sun"]["directionToSun"] = {1, 2}; }, "sun.directionToSun is missing or not three"},
        {"no generator", [](nlohmann::json& j) { j.erase("generator"); }, "generator.seed is missing"},
        {"negative seed", [](nlohmann::json& j) { j["generator"]["seed"] = -1; }, "generator.seed is -1"},
        {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array({1, 2}); }, "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's damage out of the next.
        nlohmann::json broken = good;
        c.change(broken);
        TerrainDescription out;
        // The 5 is a marker: finding it unchanged after the refusal shows that a failed read
        // leaves the caller's width alone.
        out.width = 5;
        std::string reason;
        EXPECT_FALSE(ReadTerrainJson(broken.dump(), out, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(out.width, 5);
    }
    std::string reason;
    TerrainDescription out;
    // Text cut off in the middle gets the same reason as valid JSON of the wrong kind, such as the
    // array above.
    EXPECT_FALSE(ReadTerrainJson("{\"grid\": ", out, reason));
    EXPECT_EQ(reason, "not a JSON object");
}
