// Parsing of -seed:N, -dumpmaps:DIR, -export:DIR and -exporttexture:N.
#include "demo/DemoOptions.h"

#include <charconv>
#include <iostream>
#include <string_view>

#include "platform/framework/DXUT.h"

namespace {

constexpr std::string_view kSeed = "-seed";
constexpr std::string_view kDumpMaps = "-dumpmaps";
// Checked before -export, whose name it begins with.
constexpr std::string_view kExportTexture = "-exporttexture";
constexpr std::string_view kExport = "-export";

// The value after "<name>:", or nullopt when the argument is another option.
std::optional<std::string_view> ValueOf(std::string_view argument, std::string_view name)
{
    if (argument.size() < name.size() || argument.substr(0, name.size()) != name)
        return std::nullopt;
    argument.remove_prefix(name.size());
    if (argument.empty())
        return std::string_view();
    if (argument.front() != ':')
        return std::nullopt;
    return argument.substr(1);
}

}  // namespace

DemoOptions ParseDemoOptions(const std::vector<std::string>& arguments, std::ostream& errors)
{
    DemoOptions options;
    for (const std::string& argument : arguments) {
        if (const auto value = ValueOf(argument, kSeed)) {
            unsigned seed = 0;
            const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seed);
            if (value->empty() || error != std::errc() || end != value->data() + value->size())
                errors << "tavrune: ignoring '" << argument << "': -seed:N needs a whole number from 0 to 4294967295\n";
            else
                options.seed = seed;
        } else if (const auto folder = ValueOf(argument, kDumpMaps)) {
            if (folder->empty())
                errors << "tavrune: ignoring '" << argument << "': -dumpmaps:DIR needs a folder\n";
            else
                options.dumpMapsFolder = std::string(*folder);
        } else if (const auto size = ValueOf(argument, kExportTexture)) {
            int texels = 0;
            const auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), texels);
            if (size->empty() || error != std::errc() || end != size->data() + size->size() ||
                texels < kMinExportTextureSize || texels > kMaxExportTextureSize)
                errors << "tavrune: ignoring '" << argument << "': -exporttexture:N needs a whole number from "
                       << kMinExportTextureSize << " to " << kMaxExportTextureSize << "\n";
            else
                options.exportTextureSize = texels;
        } else if (const auto exportFolder = ValueOf(argument, kExport)) {
            if (exportFolder->empty())
                errors << "tavrune: ignoring '" << argument << "': -export:DIR needs a folder\n";
            else
                options.exportFolder = std::string(*exportFolder);
        }
    }
    return options;
}

DemoOptions ReadDemoOptions()
{
    DXUTRegisterAppOption(kSeed.data());
    DXUTRegisterAppOption(kDumpMaps.data());
    DXUTRegisterAppOption(kExport.data());
    DXUTRegisterAppOption(kExportTexture.data());
    return ParseDemoOptions(DXUTGetCommandLineArguments(), std::cerr);
}
