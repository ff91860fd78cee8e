// The records behind a dialog handle, shared by the control logic and the window that draws them.
#pragma once

#include "UiDialog.h"

#include <string>
#include <vector>

struct UiControl
{
    UiControlTemplate t;
    std::string text;
    int checked = 0;
    int enabled = 1;
    int shown = 1;
    std::vector<std::string> items;
    int selection = -1;
    // The bitmap's pixels as RGBA rows from the top; the window uploads them (texture 0: not yet).
    std::vector<unsigned char> pixels;
    int bitmapWidth = 0, bitmapHeight = 0;
    unsigned texture = 0;
};

struct UiDialog
{
    const UiDialogTemplate* t = nullptr;
    UiDialogProc proc = nullptr;
    void* user = nullptr;
    UiDialog* parent = nullptr;
    std::vector<UiDialog*> pages;
    std::vector<UiControl> controls;
    std::string title;
    // A page: its corner in the parent; the running dialog: its window on the desktop.
    int x = 0, y = 0;
    int ended = 0;
    intptr_t result = 0;
    // The SDL window of a running dialog, NULL otherwise.
    void* window = nullptr;
};

UiDialog* UiDialogBuild(const UiDialogTemplate* t, UiDialogProc proc, void* user);
intptr_t UiDialogSend(UiDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The control's input as the player gives it (UiClick and UiChoose), on the control itself.
void UiControlClick(UiDialog* owner, UiControl* control);
void UiControlChoose(UiDialog* owner, UiControl* control, int index);
// Frees the dialog and its pages without messages.
void UiDialogFree(UiDialog* dialog);

// The window side (UiDialogWindow.cpp): runs a built dialog modally. -1 when no window could open.
int UiDialogWindowRun(UiDialog* dialog);
void UiDialogWindowMoved(UiDialog* dialog);
void UiDialogWindowRaise(UiDialog* dialog);
void UiDialogWindowTitled(UiDialog* dialog);
