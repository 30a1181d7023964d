// The lab panel's controls: one row (label and slider) per setting from a table that says how a
// slider position maps to the setting and back, the buttons, the command-line lines, the status
// line and the minimap canvas.
#include "lab/TerrainLab.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

#include "platform/framework/DialogText.h"
#include "platform/system/Clipboard.h"
#include "platform/system/WideText.h"

namespace {

// The ids fall into three blocks: single controls from 100, the labels of the rows from 200 and
// their sliders from 300, where row k has 200 + k and 300 + k. HandleEvent turns a slider's id
// back into its row by subtraction, so a new single control belongs before kFirstRowLabel to stay
// below 200.
enum LabControl : int {
    kTitle = 100,
    kSeedText,
    kNewSeed,
    kCopyCommandLine,
    kExport,
    kCommandLine,
    kStatus,
    kMinimapTitle,
    kMinimap,
    kGroundClearance,
    kLevelOfDetail,
    kGroundCache,
    kOpen,
    kSave,
    kSourceSize,
    kNoise,
    kGrounds,
    kErosionProgress,
    kErosionBar,
    kErosionCancel,
    kErosionPictureTitle,
    kFlowPicture,
    kDepositionPicture,
    kFirstRowLabel = 200,
    kFirstRowSlider = 300,
};

// The command line wraps in the column left of the check boxes, the status line across the panel;
// each takes as many lines as its text needs and the panel grows with them.
constexpr int kCommandLineWidth = 290;
constexpr int kStatusWidth = 440;
constexpr int kTextLineHeight = 16;
// The command line's box is never shorter than this many lines, so the status line stays clear
// of the check boxes beside it.
constexpr int kCommandLineMinLines = 2;
// Where no device gives the controls a font, a line is laid out as if each character were this
// wide; nothing is drawn then, so only the line count depends on it.
constexpr float kAverageCharacterWidth = 7.0f;
// Row k sits at 22 + 18 * k, so the buttons and text below move down when a row is added.
constexpr int kRowTop = 22;
// The erosion slider moves in steps of this many erosion steps.
constexpr int kErosionSliderStep = 20;
constexpr int kRowStep = 18;
// The row of Rows() that sets the map size, which the source-size button sets too.
constexpr int kMapSizeRow = 4;

// Colours are ARGB with the alpha in the top byte: this ground is partly see-through, the others
// are opaque.
constexpr D3DCOLOR kMinimapGround = 0xC0101418;
constexpr D3DCOLOR kLitCell = 0xFFF2D27A;
constexpr D3DCOLOR kDimCell = 0xFF3A4350;
constexpr D3DCOLOR kViewEdge = 0xFFFFFFFF;
constexpr D3DCOLOR kEye = 0xFFFF4040;

// A slider holds whole numbers, so a row translates in both directions: position turns the setting
// into a slider position, take turns a position into the setting. The sun travels beside the
// settings because LabSettings::sun stays empty until the user moves it, while the sliders still
// need angles to show.
struct SettingRow {
    const char* name;
    // Slider positions, not values of the setting: Scale runs from 1 to 160 for 0.1 to 16.
    int min, max;
    bool rebuilds;  // false: the sun, which re-casts the light map only
    // May round, and only reads: a scale of 1.54 puts the slider at 15, yet the setting stays 1.54
    // until the slider is moved. The text is made from the setting itself and so shows the exact
    // value.
    std::function<int(const LabSettings&, const SunAngles&)> position;
    std::function<void(LabSettings&, SunAngles&, int)> take;
    std::function<std::string(const LabSettings&, const SunAngles&)> text;
};

// The sun's angles as the panel shows them: to a tenth of a degree.
double ShownAngle(double degrees)
{
    // 33.27 becomes 33.3.
    return std::round(degrees * 10.0) / 10.0;
}

// The slider position for a map size, each step doubling the size from 16 up to 16 << 7 = 2048. A
// size between two steps takes the lower one: 300 gives step 4, which stands for 256. A size below
// 16 gives step 0.
int MapSizeStep(int mapSize)
{
    int step = 0;
    while (step < 7 && (kMinMapSize << (step + 1)) <= mapSize)
        ++step;
    return step;
}

// The table is built at the first call and shared from then on. A row's index decides its place
// and its control ids, and kMapSizeRow names the map size's row by index, so inserting a row above
// that one means changing the constant too. Some methods find a row by its name instead.
const std::vector<SettingRow>& Rows()
{
    static const std::vector<SettingRow> rows = {
        {"Octaves", kMinOctaves, kMaxOctaves, true, [](const LabSettings& s, const SunAngles&) { return s.octaves; },
         [](LabSettings& s, SunAngles&, int v) { s.octaves = v; },
         [](const LabSettings& s, const SunAngles&) { return std::to_string(s.octaves); }},
        {"Persistence", 0, 100, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.persistence * 100.0)); },
         [](LabSettings& s, SunAngles&, int v) { s.persistence = static_cast<float>(v / 100.0); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.persistence); }},
        {"Scale", 1, 160, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.scale * 10.0)); },
         [](LabSettings& s, SunAngles&, int v) { s.scale = static_cast<float>(v / 10.0); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.scale); }},
        {"Max height", 1, 200, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.maxHeight)); },
         [](LabSettings& s, SunAngles&, int v) { s.maxHeight = static_cast<float>(v); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.maxHeight); }},
        {"Map size", 0, 7, true, [](const LabSettings& s, const SunAngles&) { return MapSizeStep(s.mapSize); },
         [](LabSettings& s, SunAngles&, int v) { s.mapSize = kMinMapSize << v; },
         [](const LabSettings& s, const SunAngles&) { return std::to_string(s.mapSize); }},
        {"Patches", kMinPatches, kMaxPatches, true, [](const LabSettings& s, const SunAngles&) { return s.patches; },
         [](LabSettings& s, SunAngles&, int v) { s.patches = v; },
         [](const LabSettings& s, const SunAngles&) {
             // When the mesh limit or the grid changes the count, both are shown: 1 asked and 3
             // used reads "1 (3 used)".
             const int used = PatchesForMap(s.patches, s.mapSize);
             return std::to_string(s.patches) + (used != s.patches ? " (" + std::to_string(used) + " used)" : "");
         }},
        {"Sun azimuth", 0, 360, false,
         [](const LabSettings&, const SunAngles& sun) { return static_cast<int>(std::lround(sun.azimuth)); },
         [](LabSettings&, SunAngles& sun, int v) { sun.azimuth = v; },
         [](const LabSettings&, const SunAngles& sun) { return OptionNumber(ShownAngle(sun.azimuth)); }},
        {"Sun elevation", 0, 90, false,
         [](const LabSettings&, const SunAngles& sun) { return static_cast<int>(std::lround(sun.elevation)); },
         [](LabSettings&, SunAngles& sun, int v) { sun.elevation = v; },
         [](const LabSettings&, const SunAngles& sun) { return OptionNumber(ShownAngle(sun.elevation)); }},
        {"Erosion", 0, kMaxErosionIterations / kErosionSliderStep, true,
         [](const LabSettings& s, const SunAngles&) {
             // A count between two steps goes to the nearest: 130 erosion steps are 6.5 slider
             // steps and round to 7, while the text still says 130.
             return static_cast<int>(std::lround(static_cast<double>(s.erosion.iterations) / kErosionSliderStep));
         },
         [](LabSettings& s, SunAngles&, int v) { s.erosion.iterations = v * kErosionSliderStep; },
         [](const LabSettings& s, const SunAngles&) {
             return s.erosion.Enabled() ? std::to_string(s.erosion.iterations) + " steps" : std::string("off");
         }},
        {"Rain", 0, 100, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.erosion.rain * 10.0)); },
         [](LabSettings& s, SunAngles&, int v) { s.erosion.rain = static_cast<float>(v / 10.0); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.erosion.rain); }},
        {"Soil capacity", 0, 100, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.erosion.capacity * 10.0)); },
         [](LabSettings& s, SunAngles&, int v) { s.erosion.capacity = static_cast<float>(v / 10.0); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.erosion.capacity); }},
        {"Talus angle", 0, 90, true,
         [](const LabSettings& s, const SunAngles&) { return static_cast<int>(std::lround(s.erosion.talusDegrees)); },
         [](LabSettings& s, SunAngles&, int v) { s.erosion.talusDegrees = static_cast<float>(v); },
         [](const LabSettings& s, const SunAngles&) { return OptionNumber(s.erosion.talusDegrees); }},
    };
    return rows;
}

// Breaks at spaces into lines that `fits`; a word too long for a line is cut where it stops fitting.
std::vector<std::string> WrapWords(const std::string& text, const std::function<bool(const std::string&)>& fits)
{
    // Starts with one empty line, so that lines.back() exists and an empty text yields one line.
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        // Between two neighbouring spaces the word is empty and the loop below skips it, so a run
        // of spaces shrinks to one.
        std::string word = text.substr(start, end - start);
        start = end + 1;
        while (!word.empty()) {
            // Fetched again in every round, because emplace_back may move the lines and leave an
            // older reference dangling.
            std::string& line = lines.back();
            const std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = joined;
                break;
            }
            // The word does not fit behind what the line holds: open a new line and try the same
            // word there.
            if (!line.empty()) {
                lines.emplace_back();
                continue;
            }
            // The line is empty, so the word alone is too wide. At least one character is taken
            // even if it does not fit, or the loop would not end. With room for four characters,
            // "ab abcdef" becomes "ab", "abcd" and "ef".
            std::size_t cut = 1;
            while (cut < word.size() && fits(word.substr(0, cut + 1)))
                ++cut;
            lines.back() = word.substr(0, cut);
            word.erase(0, cut);
            lines.emplace_back();
        }
    }
    // A final single character too wide for a line leaves an empty line behind it, which is
    // dropped here. The one line of an empty text stays.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

void TerrainLab::Init(CDXUTDialogResourceManager* manager, const LabSettings& startSettings, const SunAngles& startSun)
{
    // Set before any control is made, as the sliders and check boxes below take their first values
    // from them.
    settings = startSettings;
    sun = startSun;
    dialog.Init(manager);
    // The dialog gets this object's address, so the object must stay where it is for as long as
    // the dialog can send events.
    dialog.SetCallback(OnEvent, this);
    dialog.SetVisible(false);
    dialog.SetSize(440, 280);
    // Opaque, unlike the host's translucent panel: ground the lab hides entirely need not be
    // drawn, which while the sun is dragged is a third of the frame.
    dialog.SetBackgroundColors(kPanelColour | 0xFF000000);

    dialog.AddStatic(kTitle, L"Terrain lab", 0, 0, 120, 18);
    dialog.AddStatic(kSeedText, L"", 135, 0, 150, 18);
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int y = kRowTop + kRowStep * static_cast<int>(k);
        // Labels start empty; ShowValues fills them at the end.
        dialog.AddStatic(kFirstRowLabel + static_cast<int>(k), L"", 0, y, 130, 18);
        dialog.AddSlider(kFirstRowSlider + static_cast<int>(k), 135, y, 150, 18, rows[k].min, rows[k].max,
                         rows[k].position(settings, sun));
    }
    // With the twelve rows above this is 22 + 18 * 12 + 4 = 242, which puts the next buttons at
    // 268 and the text at 320.
    const int groundsY = kRowTop + kRowStep * static_cast<int>(rows.size()) + 4;
    dialog.AddButton(kGrounds, L"", 0, groundsY, 285, 22);
    // Over the Grounds button while an erosion runs: what it has done, and a way to stop it.
    dialog.AddStatic(kErosionProgress, L"", 0, groundsY, 90, 22);
    dialog.AddCanvas(kErosionBar, 92, groundsY + 6, 110, 10);
    dialog.AddButton(kErosionCancel, L"Cancel", 210, groundsY, 75, 22);
    // The progress controls share the Grounds button's place, so one of the two sets must be
    // hidden from the start.
    SetErosionProgress(std::nullopt);
    const int pictureTop = kMinimapY + kMinimapSide + 24;
    dialog.AddStatic(kErosionPictureTitle, L"Flow | deposition", kMinimapX, pictureTop, kMinimapSide, 16);
    dialog.AddCanvas(kFlowPicture, kMinimapX, pictureTop + 18, kErosionPictureSide, kErosionPictureSide);
    // Placed from the minimap's right edge, so that the pair of pictures spans its width.
    dialog.AddCanvas(kDepositionPicture, kMinimapX + kMinimapSide - kErosionPictureSide, pictureTop + 18,
                     kErosionPictureSide, kErosionPictureSide);
    SetErosionPicture({});
    const int buttonsY = groundsY + 26;
    dialog.AddButton(kNewSeed, L"New seed", 0, buttonsY, 80, 22);
    dialog.AddButton(kCopyCommandLine, L"Copy command line", 86, buttonsY, 150, 22);
    dialog.AddButton(kExport, L"Export (F5)", 242, buttonsY, 100, 22);
    dialog.AddButton(kOpen, L"Open (Ctrl+O)", 0, buttonsY + 26, 110, 22);
    dialog.AddButton(kSave, L"Save (Ctrl+S)", 116, buttonsY + 26, 110, 22);
    dialog.AddButton(kSourceSize, L"", 232, buttonsY + 26, 62, 22);
    // Where the command line begins; LayOutText places the status line relative to it, so it must
    // be set before that call.
    textTop = buttonsY + 52;
    dialog.AddStatic(kCommandLine, L"", 0, textTop, kCommandLineWidth, kTextLineHeight);
    // Starts on top of the command line; LayOutText moves it below once the height of that text is
    // known.
    dialog.AddStatic(kStatus, L"", 0, textTop, kStatusWidth, kTextLineHeight);
    dialog.AddStatic(kMinimapTitle, L"Culling", kMinimapX, 0, kMinimapSide, 18);
    dialog.AddCanvas(kMinimap, kMinimapX, kMinimapY, kMinimapSide, kMinimapSide);
    dialog.AddCheckBox(kGroundClearance, L"Ground clearance", kMinimapX, kMinimapY + kMinimapSide + 4, kMinimapSide,
                       18, settings.groundClearance);
    // Below the buttons' row, which reaches into the minimap's column, beside the command line.
    dialog.AddCheckBox(kLevelOfDetail, L"Level of detail", kMinimapX, buttonsY + 26, kMinimapSide, 18,
                       UsesLevelOfDetail(settings));
    dialog.AddCheckBox(kGroundCache, L"Ground cache", kMinimapX, buttonsY + 46, kMinimapSide, 18,
                       settings.groundCache);
    dialog.AddCheckBox(kNoise, L"Noise: multiply", kMinimapX, buttonsY + 66, kMinimapSide, 18,
                       NoiseMultiplies(settings, fullPrecisionSource));
    ShowValues();
    LayOutText();
}

// Brings the labels and the controls with a derived state up to date with the settings and the
// sun. It does not move the sliders, so code that changes a setting without its slider has to set
// the slider as well.
void TerrainLab::ShowValues()
{
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k)
        SetStaticText(dialog, kFirstRowLabel + static_cast<int>(k),
                      std::string(rows[k].name) + ": " + rows[k].text(settings, sun));
    if (CDXUTButton* grounds = dialog.GetButton(kGrounds))
        grounds->SetText(UsesGroundsFromTerrain(settings) ? L"Grounds: from the terrain" : L"Grounds: from the media files");
    // Follows the map size until the user sets it.
    if (CDXUTCheckBox* levelOfDetail = dialog.GetCheckBox(kLevelOfDetail))
        levelOfDetail->SetChecked(UsesLevelOfDetail(settings));
    // Follows the height source until the user sets it.
    if (CDXUTCheckBox* noise = dialog.GetCheckBox(kNoise))
        noise->SetChecked(NoiseMultiplies(settings, fullPrecisionSource));
    if (CDXUTButton* sourceSize = dialog.GetButton(kSourceSize)) {
        const int side = SourceMapSize();
        sourceSize->SetText(Utf8ToWide(side > 0 ? ("Map " + std::to_string(side)).c_str() : "").c_str());
        // Offered when the source has a size and the map does not have it already.
        sourceSize->SetVisible(side > 0 && side != settings.mapSize);
    }
}

int TerrainLab::SourceMapSize() const
{
    // 0 means that the source has no size to offer. Otherwise the side is brought into the lab's
    // range: 4096 becomes 2048, while 300, which the slider cannot reach, stays 300.
    return sourceSide > 0 ? std::clamp(sourceSide, kMinMapSize, kMaxMapSize) : 0;
}

// Both values feed ShowValues: the precision decides the noise box while the user has not set it,
// and the side decides the source-size button.
void TerrainLab::SetSource(bool fullPrecision, int side)
{
    fullPrecisionSource = fullPrecision;
    sourceSide = side;
    ShowValues();
}

void TerrainLab::AdoptLoadedSettings(const LabSettings& loaded, const SunAngles& loadedSun)
{
    settings = loaded;
    sun = loadedSun;
    // Requests still waiting came from the settings just replaced, so they are dropped rather than
    // answered with the loaded ones.
    rebuildAsked = false;
    sunMoved = false;
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + static_cast<int>(k)))
            slider->SetValue(rows[k].position(settings, sun));
    if (CDXUTCheckBox* box = dialog.GetCheckBox(kGroundClearance))
        box->SetChecked(settings.groundClearance);
    if (CDXUTCheckBox* box = dialog.GetCheckBox(kGroundCache))
        box->SetChecked(settings.groundCache);
    // Also sets the level-of-detail and noise boxes, whose state is derived, which is why they are
    // missing above.
    ShowValues();
}

void TerrainLab::ResetHeightImage()
{
    // Asks for no rebuild, unlike SetHeightImage.
    settings.heightImage = LabSettings().heightImage;
}

void TerrainLab::RestoreBuildSettings(const LabSettings& built)
{
    // Starts from the built settings and puts back those that take effect without a rebuild. A new
    // build setting is thus restored by itself, but a new setting of the view or the drawing has
    // to be added to this list or it falls back to its old value.
    LabSettings kept = built;
    kept.sun = settings.sun;
    kept.eye = settings.eye;
    kept.lookAt = settings.lookAt;
    kept.groundClearance = settings.groundClearance;
    kept.levelOfDetail = settings.levelOfDetail;
    kept.groundCache = settings.groundCache;
    settings = kept;
    // The settings now match the build again, so a waiting request has nothing to do. A sun move
    // stays waiting, because the sun is kept.
    rebuildAsked = false;
    const std::vector<SettingRow>& rows = Rows();
    // The sun's rows are passed over, since the sun did not change.
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + static_cast<int>(k)); slider && rows[k].rebuilds)
            slider->SetValue(rows[k].position(settings, sun));
    ShowValues();
}

void TerrainLab::SetHeightImage(const std::string& file)
{
    settings.heightImage = file;
    rebuildAsked = true;
}

// The static entry point for the dialog's callback; the context is the object given to
// SetCallback. The event code is ignored, so HandleEvent goes by the control's id alone.
void TerrainLab::OnEvent(UINT, int controlId, CDXUTControl*, void* context)
{
    static_cast<TerrainLab*>(context)->HandleEvent(controlId);
}

// Changes the settings at once but leaves the larger work to the caller: a press sets a flag,
// which the matching Consume method hands out later. Several presses before that count as one.
void TerrainLab::HandleEvent(int controlId)
{
    if (controlId == kNewSeed) {
        newSeedAsked = true;
        return;
    }
    if (controlId == kExport) {
        exportAsked = true;
        return;
    }
    if (controlId == kOpen || controlId == kSave) {
        (controlId == kOpen ? openAsked : saveAsked) = true;
        return;
    }
    if (controlId == kNoise) {
        // Once stored, the box's state replaces the choice by height source in NoiseMultiplies.
        // The noise shapes the heights, so the terrain must be rebuilt.
        if (const CDXUTCheckBox* box = dialog.GetCheckBox(kNoise))
            settings.noiseMultiply = box->GetChecked();
        rebuildAsked = true;
        return;
    }
    // Without a source size this falls through to the row lookup, where the id lies below the
    // sliders' and is ignored.
    if (controlId == kSourceSize && SourceMapSize() > 0) {
        settings.mapSize = SourceMapSize();
        // The setting keeps the exact size while the slider shows the step below it: 300 points
        // leave it at the step for 256 and the label says 300.
        if (CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + kMapSizeRow))
            slider->SetValue(Rows()[kMapSizeRow].position(settings, sun));
        rebuildAsked = true;
        ShowValues();
        return;
    }
    // Ground clearance, level of detail and ground cache are stored without asking for a rebuild.
    if (controlId == kGroundClearance) {
        if (const CDXUTCheckBox* box = dialog.GetCheckBox(kGroundClearance))
            settings.groundClearance = box->GetChecked();
        return;
    }
    if (controlId == kLevelOfDetail) {
        // From now on the level of detail no longer follows the map size.
        if (const CDXUTCheckBox* levelOfDetail = dialog.GetCheckBox(kLevelOfDetail))
            settings.levelOfDetail = levelOfDetail->GetChecked();
        return;
    }
    if (controlId == kGroundCache) {
        if (const CDXUTCheckBox* box = dialog.GetCheckBox(kGroundCache))
            settings.groundCache = box->GetChecked();
        return;
    }
    if (controlId == kErosionCancel) {
        erosionCancelAsked = true;
        return;
    }
    if (controlId == kGrounds) {
        // Flips the choice now in effect, which is also the one the button's text shows.
        settings.groundsFromTerrain = !UsesGroundsFromTerrain(settings);
        rebuildAsked = true;
        ShowValues();
        return;
    }
    if (controlId == kCopyCommandLine) {
        // Copies the line as SetCommandLine received it, not the box's text, whose wrapping puts
        // line breaks into it.
        SetStatus(SetClipboardText(commandLine) ? "Command line copied to the clipboard"
                                                : "The clipboard cannot be written here");
        return;
    }
    const std::vector<SettingRow>& rows = Rows();
    // What remains should be a row's slider: id 304 is row 4. Ids of other controls give a
    // negative row and are ignored by the check below.
    const int row = controlId - kFirstRowSlider;
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const CDXUTSlider* slider = dialog.GetSlider(controlId);
    if (!slider)
        return;
    // Writes to the settings or to the sun, depending on the row.
    rows[row].take(settings, sun, slider->GetValue());
    if (rows[row].rebuilds) {
        rebuildAsked = true;
    } else {
        // Taken as the sliders show it, so that the command line, which writes what they show,
        // rebuilds this very light.
        sun = {ShownAngle(sun.azimuth), ShownAngle(sun.elevation)};
        // The first move makes the sun an explicit setting, so LabCommandLine writes -sun from
        // then on. Both angles were rounded above, the one not moved as well.
        settings.sun = sun;
        sunMoved = true;
    }
    ShowValues();
}

// Holds the request back while a slider that rebuilds is being dragged. The flag stays set
// meanwhile, so a drag across many positions ends in one rebuild after release. A request from a
// button or box waits in the same way.
bool TerrainLab::ConsumeRebuildRequest()
{
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + static_cast<int>(k));
        if (rows[k].rebuilds && slider && slider->IsDragging())
            return false;
    }
    return std::exchange(rebuildAsked, false);
}

bool TerrainLab::ConsumeNewSeedRequest()
{
    // Reads and clears the flag in one step, so that a press is answered once; the simple Consume
    // methods below work alike.
    return std::exchange(newSeedAsked, false);
}

bool TerrainLab::ConsumeExportRequest()
{
    return std::exchange(exportAsked, false);
}

bool TerrainLab::ConsumeOpenRequest()
{
    return std::exchange(openAsked, false);
}

bool TerrainLab::ConsumeSaveRequest()
{
    return std::exchange(saveAsked, false);
}

bool TerrainLab::ConsumeSunMove()
{
    // Not held back during a drag, unlike a rebuild, so that the light can follow the slider.
    return std::exchange(sunMoved, false);
}

// A value between 0 and 1 shows the progress text, the bar and the Cancel button in place of the
// Grounds button; no value brings the Grounds button back.
void TerrainLab::SetErosionProgress(std::optional<float> done)
{
    if (CDXUTButton* grounds = dialog.GetButton(kGrounds))
        grounds->SetVisible(!done);
    if (CDXUTStatic* text = dialog.GetStatic(kErosionProgress)) {
        text->SetVisible(done.has_value());
        // 0.42 reads "Eroding 42%".
        if (done)
            text->SetText(Utf8ToWide(("Eroding " + std::to_string(std::lround(*done * 100.0f)) + "%").c_str()).c_str());
    }
    if (CDXUTButton* cancel = dialog.GetButton(kErosionCancel))
        cancel->SetVisible(done.has_value());
    if (CDXUTCanvas* bar = dialog.GetCanvas(kErosionBar)) {
        bar->SetVisible(done.has_value());
        // Shapes stay on the canvas until cleared, so without this they would pile up with each
        // update.
        bar->ClearShapes();
        if (done) {
            bar->AddRect(RECT{0, 0, 110, 10}, kDimCell);
            // The 110 by 10 pixels are the size Init gave the canvas, and the two must change
            // together. The share is clamped to keep the bar inside: 0.5 fills 55 pixels.
            bar->AddRect(RECT{0, 0, static_cast<LONG>(std::lround(110.0f * std::clamp(*done, 0.0f, 1.0f))), 10}, kLitCell);
        }
    }
    // A Cancel pressed as the run ended is dropped here, or it would stop the next erosion.
    if (!done)
        erosionCancelAsked = false;
}

void TerrainLab::SetErosionPicture(const ErosionPicture& picture)
{
    // A side of 0 means that there is no picture: the title and both canvases are hidden and the
    // old shapes removed.
    const bool shown = picture.side > 0;
    if (CDXUTStatic* title = dialog.GetStatic(kErosionPictureTitle))
        title->SetVisible(shown);
    // Paints one square of shares in a single colour, where the share sets how opaque a cell is.
    const auto paint = [&](int id, const std::vector<float>& shares, D3DCOLOR full) {
        CDXUTCanvas* canvas = dialog.GetCanvas(id);
        if (!canvas)
            return;
        canvas->SetVisible(shown);
        canvas->ClearShapes();
        if (!shown)
            return;
        // Made opaque, so that the cells blend with this dark ground and not with what lies behind
        // the canvas.
        canvas->AddRect(RECT{0, 0, kErosionPictureSide, kErosionPictureSide}, kMinimapGround | 0xFF000000);
        const float cell = static_cast<float>(kErosionPictureSide) / static_cast<float>(picture.side);
        for (int z = 0; z < picture.side; ++z)
            for (int x = 0; x < picture.side; ++x) {
                // Row by row, so shares must hold side * side values. Row z = 0 goes to the top.
                const float share = shares[static_cast<std::size_t>(z) * picture.side + x];
                // Cells this faint would hardly show, and leaving them out saves their rectangles.
                if (share < 0.04f)
                    continue;
                // The share becomes the alpha byte: 0.5 gives 128, or 0x80. It has to be at most 1
                // to fit into that byte.
                const auto alpha = static_cast<D3DCOLOR>(std::lround(share * 255.0f)) << 24;
                // A cell's right edge and its neighbour's left edge come from the same product and
                // are cut off alike, so no gap or overlap appears. With cells 1.5 pixels wide, the
                // first covers 0 to 1 and the second 1 to 3.
                canvas->AddRect(RECT{static_cast<LONG>(x * cell), static_cast<LONG>(z * cell),
                                     static_cast<LONG>((x + 1) * cell), static_cast<LONG>((z + 1) * cell)},
                                alpha | (full & 0x00FFFFFF));
            }
    };
    paint(kFlowPicture, picture.flow, 0xFF4FA8FF);
    paint(kDepositionPicture, picture.deposition, 0xFFD9A45B);
}

bool TerrainLab::ConsumeErosionCancel()
{
    return std::exchange(erosionCancelAsked, false);
}

// Takes over a step count without asking for a rebuild. The label shows the exact count and the
// slider the nearest step: 130 puts it at 7.
void TerrainLab::AdoptErosionSteps(int steps)
{
    settings.erosion.iterations = steps;
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::string(rows[k].name) == "Erosion")
            if (CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + static_cast<int>(k)))
                slider->SetValue(rows[k].position(settings, sun));
    ShowValues();
}

// The counterpart to the check in ConsumeRebuildRequest: it looks at the rows that do not rebuild,
// which are the sun's two.
bool TerrainLab::SunHeld() const
{
    const std::vector<SettingRow>& rows = Rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const CDXUTSlider* slider = dialog.GetSlider(kFirstRowSlider + static_cast<int>(k));
        if (!rows[k].rebuilds && slider && slider->IsDragging())
            return true;
    }
    return false;
}

void TerrainLab::SetSeed(std::optional<unsigned> seed)
{
    // Changes the display alone; settings.seed is left as it is.
    SetStaticText(dialog, kSeedText, seed ? "Seed: " + std::to_string(*seed) : "Seed: none");
}

void TerrainLab::SetCommandLine(const std::string& line)
{
    // Kept unwrapped for the copy button; the box gets a wrapped version.
    commandLine = line;
    LayOutText();
}

void TerrainLab::SetStatus(const std::string& text)
{
    status = text;
    LayOutText();
}

void TerrainLab::AddStatus(const std::string& text)
{
    // Joined by a line break, which Wrap respects, so the new text begins on a line of its own.
    SetStatus(status.empty() ? text : status + "\n" + text);
}

std::vector<std::string> TerrainLab::Wrap(const std::string& text, int width) const
{
    const auto fits = [this, width](const std::string& line) {
        float measured = dialog.GetTextWidth(Utf8ToWide(line.c_str()).c_str());
        // A negative width means that no font could measure the text. The estimate of 7 pixels a
        // character then puts 41 characters into the command line's 290 pixels.
        if (measured < 0.0f)
            measured = kAverageCharacterWidth * static_cast<float>(line.size());
        return measured <= static_cast<float>(width);
    };
    // Each of the text's own lines wraps on its own.
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The "<=" lets an empty text, or one that ends in a line break, still yield its last, empty
    // line. After the final piece, start is one past the size and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        for (std::string& wrapped : WrapWords(text.substr(start, end - start), fits))
            lines.push_back(std::move(wrapped));
        start = end + 1;
    }
    return lines;
}

// Lays out both texts together, because the status line's place depends on the command line's
// height; changing either text therefore runs through here.
void TerrainLab::LayOutText()
{
    const std::vector<std::string> commandLines = Wrap(commandLine.empty() ? "(no option needed)" : commandLine,
                                                       kCommandLineWidth);
    const int commandLineHeight = kTextLineHeight * static_cast<int>(commandLines.size());
    if (CDXUTStatic* box = dialog.GetStatic(kCommandLine)) {
        box->SetText(Utf8ToWide(JoinLines(commandLines).c_str()).c_str());
        box->SetSize(kCommandLineWidth, commandLineHeight);
    }
    const std::vector<std::string> statusLines = Wrap(status, kStatusWidth);
    if (CDXUTStatic* box = dialog.GetStatic(kStatus)) {
        box->SetText(Utf8ToWide(JoinLines(statusLines).c_str()).c_str());
        // With textTop at 320, a command line of one line is counted as two and puts the status at
        // 320 + 32 + 2 = 354; one of three lines puts it at 370.
        box->SetLocation(0, textTop + std::max(commandLineHeight, kCommandLineMinLines * kTextLineHeight) + 2);
        box->SetSize(kStatusWidth, kTextLineHeight * static_cast<int>(statusLines.size()));
    }
}

// Redraws the minimap from a finished layout. The coordinates are used as canvas pixels, so the
// picture must have been laid out for a side of kMinimapSide.
void TerrainLab::SetMinimap(const MinimapPicture& picture)
{
    CDXUTCanvas* canvas = dialog.GetCanvas(kMinimap);
    if (!canvas)
        return;
    canvas->ClearShapes();
    // Added from back to front: the ground, the cells, the view's edges and last the camera's dot.
    canvas->AddRect(RECT{0, 0, kMinimapSide, kMinimapSide}, kMinimapGround);
    for (const MinimapRect& cell : picture.cells)
        canvas->AddRect(RECT{static_cast<LONG>(std::lround(cell.left)), static_cast<LONG>(std::lround(cell.top)),
                             static_cast<LONG>(std::lround(cell.right)), static_cast<LONG>(std::lround(cell.bottom))},
                        cell.lit ? kLitCell : kDimCell);
    // LayOutMinimap runs the edges two sides out from the eye, so their ends may lie far beyond
    // the canvas. For a view edge without a direction the end is the eye itself.
    canvas->AddLine(picture.eyeX, picture.eyeY, picture.leftEndX, picture.leftEndY, kViewEdge);
    canvas->AddLine(picture.eyeX, picture.eyeY, picture.rightEndX, picture.rightEndY, kViewEdge);
    canvas->AddDot(picture.eyeX, picture.eyeY, 3.5f, kEye);
}

// This and the accessors below look their control up by id at each call. The control belongs to
// the dialog, so the caller must not delete it.
const CDXUTCanvas* TerrainLab::MinimapCanvas() const
{
    return dialog.GetCanvas(kMinimap);
}

CDXUTButton* TerrainLab::ExportButton() const
{
    return dialog.GetButton(kExport);
}

CDXUTCheckBox* TerrainLab::GroundClearanceBox() const
{
    return dialog.GetCheckBox(kGroundClearance);
}

CDXUTCheckBox* TerrainLab::LevelOfDetailCheckBox() const
{
    return dialog.GetCheckBox(kLevelOfDetail);
}

CDXUTCheckBox* TerrainLab::GroundCacheCheckBox() const
{
    return dialog.GetCheckBox(kGroundCache);
}

CDXUTCheckBox* TerrainLab::NoiseCheckBox() const
{
    return dialog.GetCheckBox(kNoise);
}

CDXUTButton* TerrainLab::SourceSizeButton() const
{
    return dialog.GetButton(kSourceSize);
}

CDXUTButton* TerrainLab::OpenButton() const
{
    return dialog.GetButton(kOpen);
}

CDXUTButton* TerrainLab::SaveButton() const
{
    return dialog.GetButton(kSave);
}

const CDXUTStatic* TerrainLab::CommandLineBox() const
{
    return dialog.GetStatic(kCommandLine);
}

const CDXUTStatic* TerrainLab::StatusBox() const
{
    return dialog.GetStatic(kStatus);
}

const CDXUTSlider* TerrainLab::SunAzimuthSlider() const
{
    const std::vector<SettingRow>& rows = Rows();
    // Matched by name, so the text must stay the same as in Rows(); without a match the result is
    // null.
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (std::string(rows[k].name) == "Sun azimuth")
            return dialog.GetSlider(kFirstRowSlider + static_cast<int>(k));
    return nullptr;
}

void TerrainLab::Render(float elapsed)
{
    dialog.OnRender(elapsed);
}
