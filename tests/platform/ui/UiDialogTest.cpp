// The dialog stand-in's controls and messages, played through the test driver (no window opens).
#include "UiDialog.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The page's check box has its own id, used in no row of the main dialog, so the page test can
// tell which of the two a call searched. The tests use 999 as an id that no control has.
enum
{
    kCheck = 10,
    kRadioA = 11,
    kRadioB = 12,
    kLoneRadio = 13,
    kList = 14,
    kButton = 15,
    kHidden = 16,
    kText = 17,
    kPicture = 18,
    kPageCheck = 30,
};

// A and B carry 1 in the next-to-last field and so form one group; C has 0 there, and clicks on A
// or B leave it alone. The 1 in the last field makes a control start hidden.
const UiControlTemplate kControls[] = {
    {UI_CHECKBOX, kCheck, "&Check", 0, 0, 100, 20, 0, 0},
    {UI_RADIOBUTTON, kRadioA, "A", 0, 24, 100, 20, 1, 0},
    {UI_RADIOBUTTON, kRadioB, "B", 0, 48, 100, 20, 1, 0},
    {UI_RADIOBUTTON, kLoneRadio, "C", 0, 72, 100, 20, 0, 0},
    {UI_LISTBOX, kList, "", 0, 96, 100, 60, 0, 0},
    {UI_PUSHBUTTON, kButton, "OK", 0, 160, 100, 20, 0, 0},
    {UI_CHECKBOX, kHidden, "Hidden", 0, 184, 100, 20, 0, 1},
    {UI_STATIC, kText, "start", 0, 208, 100, 20, 0, 0},
    {UI_BITMAP, kPicture, "", 0, 232, 100, 20, 0, 0},
};
// The last value is the number of rows in kControls and must change with them.
const UiDialogTemplate kDialog = {500, "Test Dialog", 300, 300, kControls, 9};

const UiControlTemplate kPageControls[] = {{UI_CHECKBOX, kPageCheck, "Page", 0, 0, 100, 20, 0, 0}};
const UiDialogTemplate kPage = {501, "", 200, 100, kPageControls, 1};

// One record for each dialog or page, handed over as its user pointer. It has to outlive the run,
// because the destroy message is still logged into it.
struct Seen
{
    std::vector<std::string> log;
    std::function<void(UiDialog*, UINT, WPARAM)> react;
};

// A command is written as low word/high word of wParam: "command 14/1" is control 14 with
// notification code 1. Messages without a case become "other", so an unexpected one breaks the
// exact log comparisons.
std::string Name(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        return "init";
    case WM_DESTROY:
        return "destroy";
    case WM_SYSCOMMAND:
        return wParam == SC_CLOSE ? "close" : "sys";
    case WM_COMMAND:
        return "command " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam));
    }
    return "other";
}

// The template id in front of each entry separates dialog (500) from page (501), which share this
// procedure. The entry is logged before react runs, so a reaction that ends the dialog still
// leaves its own message in the log.
intptr_t Proc(UiDialog* d, UINT message, WPARAM wParam, LPARAM)
{
    Seen* seen = (Seen*)UiDialogUser(d);
    seen->log.push_back(std::to_string(UiDialogTemplateId(d)) + " " + Name(message, wParam));
    if (seen->react)
        seen->react(d, message, wParam);
    return 1;
}

// The driver lambda set in SetUp captures nothing and reads this variable when a dialog runs, so
// each test can install its script after SetUp.
std::function<void(UiDialog*)> gPlay;

class UiDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UiDialogSetDriver(
            [](UiDialog* d)
            {
                if (gPlay)
                    gPlay(d);
            });
    }
    void TearDown() override
    {
        // Driver and script outlive the test object. Clearing them keeps a script that captured a
        // test's locals by reference from being called after those locals are gone.
        UiDialogSetDriver(nullptr);
        gPlay = nullptr;
    }
};

TEST_F(UiDialogTest, ClicksToggleCheckBoxesAndRadioButtonsExcludeTheirGroupOnly)
{
    Seen seen;
    gPlay = [](UiDialog* d)
    {
        UiCheck(d, kLoneRadio, 1);
        struct
        {
            // Each row is the state after one more click, so the rows build on each other. The
            // second click on the check box clears it, while the second click on B leaves B set.
            int id;
            int check, radioA, radioB, lone;
        } steps[] = {
            {kCheck, 1, 0, 0, 1}, {kRadioA, 1, 1, 0, 1}, {kRadioB, 1, 0, 1, 1},
            {kCheck, 0, 0, 1, 1}, {kRadioB, 0, 0, 1, 1},
        };
        for (const auto& s : steps)
        {
            // A failed ASSERT returns from the script only. UiDialogEnd is then skipped and the
            // run gives 0 instead of 7.
            ASSERT_EQ(UiClick(d, s.id), 0) << s.id;
            EXPECT_EQ(UiIsChecked(d, kCheck), s.check) << s.id;
            EXPECT_EQ(UiIsChecked(d, kRadioA), s.radioA) << s.id;
            EXPECT_EQ(UiIsChecked(d, kRadioB), s.radioB) << s.id;
            EXPECT_EQ(UiIsChecked(d, kLoneRadio), s.lone) << s.id;
        }
        UiDialogEnd(d, 7);
    };
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 7);
    // Five clicks give five commands, the click on the already set B included. UiCheck on control
    // 13 left no entry, so setting a state from code does not notify.
    std::vector<std::string> expected = {"500 init",         "500 command 10/0", "500 command 11/0",
                                         "500 command 12/0", "500 command 10/0", "500 command 12/0",
                                         "500 destroy"};
    EXPECT_EQ(seen.log, expected);
}

TEST_F(UiDialogTest, DisabledHiddenAndMissingControlsTakeNoInput)
{
    Seen seen;
    gPlay = [](UiDialog* d)
    {
        EXPECT_FALSE(UiIsShown(d, kHidden)) << "hidden by its template";
        EXPECT_EQ(UiClick(d, kHidden), -1);
        UiEnable(d, kCheck, 0);
        EXPECT_EQ(UiClick(d, kCheck), -1);
        EXPECT_FALSE(UiIsChecked(d, kCheck));
        EXPECT_EQ(UiClick(d, 999), -1);
        EXPECT_EQ(UiChoose(d, kButton, 0), -1) << "a button has no items";
        EXPECT_EQ(UiListAdd(d, kButton, "x"), -1);
        EXPECT_STREQ(UiGetText(d, 999), "");
        EXPECT_EQ(UiListSelection(d, 999), -1);
        UiShow(d, kHidden, 1);
        EXPECT_EQ(UiClick(d, kHidden), 0);
    };
    // The script returns without UiDialogEnd, which the driver run turns into a close message,
    // then destroy, and a result of 0. The only command is the click after UiShow; the refused
    // clicks sent nothing.
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 0) << "closed as by the close box";
    std::vector<std::string> expected = {"500 init", "500 command 16/0", "500 close", "500 destroy"};
    EXPECT_EQ(seen.log, expected);
}

TEST_F(UiDialogTest, ListsKeepTheirItemsAndAChoiceInsideThemNotifiesTheOwner)
{
    Seen seen;
    gPlay = [](UiDialog* d)
    {
        EXPECT_EQ(UiListAdd(d, kList, "one"), 0);
        EXPECT_EQ(UiListAdd(d, kList, "two"), 1);
        EXPECT_EQ(UiListCount(d, kList), 2);
        EXPECT_EQ(UiListSelection(d, kList), -1);
        UiListSetSelection(d, kList, 5);
        EXPECT_EQ(UiListSelection(d, kList), -1) << "outside the items clears";
        // With two items the valid indices are 0 and 1, so 2 is the first one past the end.
        for (int outside : {-1, 2, 100})
            EXPECT_EQ(UiChoose(d, kList, outside), -1);
        EXPECT_EQ(UiChoose(d, kList, 1), 0);
        EXPECT_EQ(UiListSelection(d, kList), 1);
        EXPECT_STREQ(UiListItem(d, kList, 1), "two");
        EXPECT_STREQ(UiListItem(d, kList, 2), "");
        UiListReset(d, kList);
        EXPECT_EQ(UiListCount(d, kList), 0);
        EXPECT_EQ(UiListSelection(d, kList), -1);
        UiDialogEnd(d, 1);
    };
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 1);
    // Only the accepted UiChoose reaches the procedure. Adding, selecting from code, resetting and
    // the refused choices leave no entry.
    std::vector<std::string> expected = {"500 init", "500 command 14/1", "500 destroy"};
    EXPECT_EQ(seen.log, expected);
}

TEST_F(UiDialogTest, PagesTakeTheirOwnInputAndAreDestroyedBeforeTheirDialog)
{
    Seen seen, pageSeen;
    gPlay = [&](UiDialog* d)
    {
        UiDialog* page = UiDialogCreatePage(&kPage, d, 16, 100, Proc, &pageSeen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(UiDialogPage(d), page);
        EXPECT_EQ(UiClick(d, kPageCheck), 0) << "found through the dialog";
        EXPECT_TRUE(UiIsChecked(page, kPageCheck));
        // The search goes one way and depends on the call: UiClick on the dialog reaches into its
        // page, but UiIsChecked on the dialog does not.
        EXPECT_FALSE(UiIsChecked(d, kPageCheck)) << "the dialog's own calls see its own controls";
        // Installed after the first click, so that click is only logged and the second one ends
        // the run. Ending the page makes the outer UiDialogRun return 3.
        pageSeen.react = [](UiDialog* p, UINT message, WPARAM)
        {
            if (message == WM_COMMAND)
                UiDialogEnd(p, 3); // ends the dialog the page is in
        };
        UiClick(page, kPageCheck);
    };
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 3);
    std::vector<std::string> dialog = {"500 init", "500 destroy"};
    std::vector<std::string> page = {"501 init", "501 command 30/0", "501 command 30/0", "501 destroy"};
    EXPECT_EQ(seen.log, dialog);
    EXPECT_EQ(pageSeen.log, page);
}

TEST_F(UiDialogTest, TextsAreCutAndTheTitleAndPositionAreKept)
{
    Seen seen;
    gPlay = [](UiDialog* d)
    {
        EXPECT_STREQ(UiDialogTitle(d), "Test Dialog");
        UiDialogSetTitle(d, "Renamed");
        EXPECT_STREQ(UiDialogTitle(d), "Renamed");
        EXPECT_STREQ(UiGetText(d, kText), "start");
        // The 2000 characters must stay longer than kUiTextSize, or nothing would be cut. What
        // remains is one less than that size, which leaves room for the terminating zero.
        UiSetText(d, kText, std::string(2000, 'x').c_str());
        EXPECT_EQ(std::string(UiGetText(d, kText)), std::string(kUiTextSize - 1, 'x'));
        UiDialogMove(d, 40, 50);
        int x = 0, y = 0, w = 0, h = 0;
        UiDialogGetPosition(d, &x, &y);
        UiDialogGetSize(d, &w, &h);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 50);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 300);
        UiDialogEnd(d, 1);
    };
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 1);
}

// A 2 x 2, 24-bit bottom-up BMP.
std::string TinyBmp()
{
    // The remaining bytes are zero, which for the fields not written below, such as the
    // compression, is the value an uncompressed BMP needs.
    unsigned char header[54] = {'B', 'M'};
    // Writes a value low byte first, as BMP stores it: 70 becomes 70, 0, 0, 0.
    auto put32 = [&](int at, unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            header[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    header[26] = 1;
    header[28] = 24;
    put32(34, 16);
    std::string bytes((const char*)header, sizeof header);
    // Two pixels of three bytes make 6, padded to 8 because BMP rows end on a multiple of 4; two
    // rows give the 16 used above. Bytes run blue, green, red, so the bottom row is red, green and
    // the top row blue, white.
    const unsigned char rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    bytes.append((const char*)rows, sizeof rows);
    return bytes;
}

TEST_F(UiDialogTest, ABitmapControlLoadsABmpFileAndStaysEmptyWithoutOne)
{
    // The process id keeps test programs running at the same time from sharing the file.
    std::string file = "/tmp/tb-ui-bitmap-" + std::to_string(getpid()) + ".bmp";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string bytes = TinyBmp();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    Seen seen;
    gPlay = [&](UiDialog* d)
    {
        EXPECT_EQ(UiSetBitmapFile(d, kPicture, "/nonexistent/ConfigBanner.bmp"), -1);
        EXPECT_FALSE(UiHasBitmap(d, kPicture));
        EXPECT_EQ(UiSetBitmapFile(d, kButton, file.c_str()), -1) << "only a bitmap control shows one";
        EXPECT_EQ(UiSetBitmapFile(d, kPicture, file.c_str()), 0);
        EXPECT_TRUE(UiHasBitmap(d, kPicture));
        UiDialogEnd(d, 1);
    };
    EXPECT_EQ(UiDialogRun(&kDialog, Proc, &seen), 1);
    remove(file.c_str());
}
} // namespace
