// The browser panel's keys without a device: while shown it takes every key, character and
// pointer message; Enter chooses and closes, Escape closes without a choice, the arrows move the
// selection and Backspace goes to the parent folder.
#include "platform/framework/DXUTFileBrowser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FileBrowserKeys, EnterChoosesEscapeClosesAndEveryInputIsTakenWhileShown)
{
    const fs::path root = fs::temp_directory_path() / ("tavrune-browser-keys-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    std::ofstream(root / "a.raw") << "xx";
    std::ofstream(root / "b.raw") << "xx";
    FileBrowserRequest request;
    request.folder = root.string();
    request.extensions = {".raw"};

    CDXUTFileBrowser browser;
    EXPECT_FALSE(browser.MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0)) << "hidden, it takes nothing";
    browser.Show(request);
    ASSERT_TRUE(browser.IsActive());
    for (const UINT message : {WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_KEYUP})
        EXPECT_TRUE(browser.MsgProc(nullptr, message, 'x', 0)) << message;
    EXPECT_FALSE(CDXUTFileBrowser::TakesMessage(WM_SIZE));
    EXPECT_FALSE(CDXUTFileBrowser::TakesMessage(WM_CLOSE));

    browser.MsgProc(nullptr, WM_KEYDOWN, VK_DOWN, 0);
    browser.MsgProc(nullptr, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(browser.GetModel().Selected(), 2);
    browser.MsgProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(browser.IsActive());
    EXPECT_EQ(browser.ConsumeChosen(), (root / "b.raw").string());
    EXPECT_EQ(browser.ConsumeChosen(), std::nullopt) << "a choice is given once";

    browser.Show(request);
    browser.MsgProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);  // into sub/
    EXPECT_TRUE(browser.IsActive());
    EXPECT_EQ(browser.GetModel().Folder(), (root / "sub").string());
    browser.MsgProc(nullptr, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(browser.GetModel().Folder(), root.string());
    browser.MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(browser.IsActive());
    EXPECT_EQ(browser.ConsumeChosen(), std::nullopt);
    fs::remove_all(root);
}
