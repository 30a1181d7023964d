// The file browser's logic without drawing: what a folder lists, what Enter does with a folder,
// a file, a typed path and an export folder, the parent folder, recent choices and sizes.
#include "platform/framework/FileBrowserModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs the browser model against a real folder tree that is built anew for each test and removed
// afterwards. The tree mixes plain folders, an export folder, a hidden folder, files of accepted
// types and one that is not, so a listing shows both what is kept and what is dropped. Tests
// adjust the prepared request, start a model with it, then drive the selection or the path field
// and check the folder, the returned choice and the problem text.
class FileBrowserModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() / ("tavrune-browser-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could otherwise add
        // entries to the listing.
        fs::remove_all(root);
        fs::create_directories(root / "tiles");
        fs::create_directories(root / "export-1");
        fs::create_directories(root / ".hidden");
        std::ofstream(root / "export-1" / "terrain.json") << "{}";
        // The upper-case extension checks that the request's ".r32" matches without regard to
        // case.
        std::ofstream(root / "b.R32") << std::string(16, 'x');
        std::ofstream(root / "a.hgt") << std::string(2048, 'x');
        std::ofstream(root / "notes.txt") << "not a height file";
        request.folder = root.string();
        request.extensions = {".r32", ".hgt"};
        // A folder counts as one that opens whole when it holds terrain.json, which here is true
        // of export-1 alone.
        request.folderOpens = [](const std::string& folder) { return fs::exists(fs::path(folder) / "terrain.json"); };
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> Names(const FileBrowserModel& model) const
    {
        std::vector<std::string> names;
        for (const FileBrowserEntry& entry : model.Entries())
            names.push_back(entry.name);
        return names;
    }

    fs::path root;
    FileBrowserRequest request;
};

TEST_F(FileBrowserModelTest, FoldersFirstThenTheFilesItOpensWithTheirSizes)
{
    FileBrowserModel model;
    model.Start(request);
    EXPECT_EQ(model.Folder(), root.string());
    // Folders come first, each group in name order; .hidden and notes.txt are left out. Later
    // tests rely on these positions: 0 export-1, 1 tiles, 2 a.hgt, 3 b.R32.
    EXPECT_EQ(Names(model), (std::vector<std::string>{"export-1", "tiles", "a.hgt", "b.R32"}));
    EXPECT_TRUE(model.Entries()[0].opens) << "an export folder opens whole";
    EXPECT_FALSE(model.Entries()[1].opens);
    EXPECT_EQ(model.Entries()[2].size, 2048u);
    EXPECT_EQ(FileBrowserModel::SizeText(2048), "2.0 KB");
    EXPECT_EQ(FileBrowserModel::SizeText(12), "12 B");
    // 27 shifted left by 20 is 28,311,552 bytes, and divided by 1,048,576 that is 27.0.
    EXPECT_EQ(FileBrowserModel::SizeText(27u << 20), "27.0 MB");
}

TEST_F(FileBrowserModelTest, EnterGoesIntoAFolderAndChoosesAFileOrAnExportFolder)
{
    FileBrowserModel model;
    model.Start(request);
    model.Select(1);
    EXPECT_EQ(model.Enter(), std::nullopt);
    EXPECT_EQ(model.Folder(), (root / "tiles").string());
    model.GoToParent();
    EXPECT_EQ(model.Folder(), root.string());
    // Moving by 2 must land on a.hgt at index 2, so the selection has to stand at 0 after the
    // return to the parent.
    model.MoveSelection(2);
    EXPECT_EQ(model.Enter(), (root / "a.hgt").string());
    model.Select(0);
    EXPECT_EQ(model.Enter(), (root / "export-1").string());
    // The newest choice comes first, and tiles is absent because it was entered, not chosen.
    EXPECT_EQ(model.Recent(), (std::vector<std::string>{(root / "export-1").string(), (root / "a.hgt").string()}));
}

TEST_F(FileBrowserModelTest, ATypedPathIsEnteredOrChosenAndAFolderThatCannotBeListedIsSaid)
{
    FileBrowserModel model;
    model.Start(request);
    // PathField gives a reference, so assigning to it is the same as typing; Enter then follows
    // the text and not the selected entry.
    model.PathField() = (root / "tiles").string();
    EXPECT_TRUE(model.PathEdited());
    EXPECT_EQ(model.Enter(), std::nullopt);
    EXPECT_EQ(model.Folder(), (root / "tiles").string());
    EXPECT_FALSE(model.PathEdited());

    model.PathField() = (root / "missing").string();
    EXPECT_EQ(model.Enter(), (root / "missing").string()) << "whoever opens it says why it cannot be";

    // A failed Navigate keeps the current folder and its message names the folder that was asked
    // for.
    EXPECT_FALSE(model.Navigate((root / "nowhere").string()));
    EXPECT_EQ(model.Folder(), (root / "tiles").string());
    EXPECT_NE(model.Problem().find("nowhere"), std::string::npos) << model.Problem();
}

TEST_F(FileBrowserModelTest, FolderModeListsFoldersAndEnterChoosesTheFolderShown)
{
    request.mode = FileBrowserMode::ChooseFolder;
    FileBrowserModel model;
    model.Start(request);
    EXPECT_EQ(Names(model), (std::vector<std::string>{"export-1", "tiles"}));
    // With nothing selected, Enter means the folder on show; a selection of 0 here would enter
    // export-1 instead.
    EXPECT_EQ(model.Selected(), -1);
    EXPECT_EQ(model.Enter(), root.string());
    // From -1 a move by 1 selects export-1. It is entered although folderOpens accepts it, since
    // that rule does not turn it into a choice in this mode.
    model.MoveSelection(1);
    EXPECT_EQ(model.Enter(), std::nullopt) << "a selected folder is gone into";
    EXPECT_EQ(model.Folder(), (root / "export-1").string());
    model.PathField() = (root / "a.hgt").string();
    EXPECT_EQ(model.Enter(), std::nullopt);
    EXPECT_NE(model.Problem().find("not a folder"), std::string::npos);
}

TEST_F(FileBrowserModelTest, AStartFolderThatCannotBeListedStartsInTheWorkingFolderAndSaysWhy)
{
    request.folder = (root / "gone").string();
    FileBrowserModel model;
    model.Start(request);
    EXPECT_EQ(model.Folder(), fs::current_path().string());
    EXPECT_NE(model.Problem().find("gone"), std::string::npos);
}

}  // namespace
