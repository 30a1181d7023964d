// The demo's option rows, their parsing, and their registration with the kit for its help.
#include "demo/DemoOptions.h"

#include <iostream>

#include "lab/LabOptions.h"
#include "platform/framework/DXUT.h"

namespace {

// The table needs an object to bind its setters to, but only the names and texts are read here, so
// `unused` is never filled.
void RegisterDemoOptions()
{
    DemoOptions unused;
    for (const CommandLineOption& option : DemoOptionTable(unused))
        DXUTRegisterAppOption(option.name.c_str(), option.value.c_str(), option.meaning.c_str());
}

}  // namespace

// The setters hold `into` by reference, so the rows must not be used after it is gone. The lab's
// rows come first and fill the LabSettings part of the same object.
std::vector<CommandLineOption> DemoOptionTable(DemoOptions& into)
{
    std::vector<CommandLineOption> rows = LabOptionTable(into);
    std::vector<CommandLineOption> demoRows = {
        TextOption("-dumpmaps", "DIR", "a folder", "after every scene build, write the eight intermediate maps as PNG files into DIR",
                   [&into](const std::string& folder) { into.dumpMapsFolder = folder; }),
        TextOption("-export", "DIR", "a folder", "after the first scene build, export the terrain into a new folder under DIR",
                   [&into](const std::string& folder) { into.exportFolder = folder; }),
        NumberOption("-exporttexture", "size in texels of the export's baked ground texture (default 2048)",
                     kMinExportTextureSize, kMaxExportTextureSize,
                     [&into](long long texels) { into.exportTextureSize = static_cast<int>(texels); }),
        TextOption("-load", "DIR", "a folder", "open an export folder: its heights, settings, sun and blend maps",
                   [&into](const std::string& folder) { into.loadFolder = folder; }),
    };
    rows.insert(rows.end(), demoRows.begin(), demoRows.end());
    return rows;
}

DemoOptions ParseDemoOptions(const std::vector<std::string>& arguments, std::ostream& errors)
{
    DemoOptions options;
    const auto leftToTheKit = [](const std::string&) { return true; };
    // The table is a temporary that dies with this statement, so no setter is left pointing at
    // `options` when it is returned. The last argument claims every argument it is asked about,
    // which keeps the kit's own options from being reported as mistakes.
    options.problems = ApplyOptions(arguments, DemoOptionTable(options), leftToTheKit);
    for (const std::string& problem : options.problems)
        errors << problem << '\n';
    return options;
}

DemoOptions ReadDemoOptions()
{
    RegisterDemoOptions();
    return ParseDemoOptions(DXUTGetCommandLineArguments(), std::cerr);
}

// Registers the rows itself, so the help lists the demo's options even when ReadDemoOptions has
// not run yet.
bool ShowHelpIfAsked()
{
    RegisterDemoOptions();
    return DXUTShowHelpIfAsked();
}
