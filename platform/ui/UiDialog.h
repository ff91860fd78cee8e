// Dialogs and common controls: a dialog built from a template of controls, run modally in a small window of
// its own (Dear ImGui in an SDL window with its own OpenGL context), with child pages placed inside it. The
// dialog procedure receives the messages a Win32 dialog procedure does: WM_INITDIALOG, WM_COMMAND (control
// id in the low word, notification code in the high word), WM_SYSCOMMAND with SC_CLOSE and WM_DESTROY.
// Template coordinates are pixels of the dialog's window.
#pragma once

#include "Win32.h"

enum UiControlKind
{
    UI_PUSHBUTTON = 1,
    UI_CHECKBOX,
    UI_RADIOBUTTON,
    UI_COMBOBOX,
    UI_LISTBOX,
    UI_STATIC,
    UI_GROUPBOX,
    UI_TAB,
    UI_BITMAP,
};

enum : UINT
{
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
};

// Notification codes of WM_COMMAND: a button was clicked; a list, combo box or tab changed its selection.
enum : WORD
{
    UI_CLICKED = 0,
    UI_SELCHANGE = 1,
};

struct UiControlTemplate
{
    int kind;
    int id;
    // '&' marks the mnemonic, as in a Win32 resource; it is not drawn.
    const char* text;
    int x, y, width, height;
    // Radio buttons of one group exclude each other; 0 for none.
    int group;
    int hidden;
};

struct UiDialogTemplate
{
    int id;
    const char* title;
    int width, height;
    const UiControlTemplate* controls;
    int count;
};

struct UiDialog;
typedef intptr_t (*UiDialogProc)(UiDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The width and height of one tab of a tab control; tab i lies i widths right of the control's corner.
constexpr int kUiTabWidth = 140;
constexpr int kUiTabHeight = 22;
// Text a control holds at most, terminator included.
constexpr int kUiTextSize = 512;

// Runs the dialog modally: WM_INITDIALOG, then input until UiDialogEnd; closing the window sends
// WM_SYSCOMMAND SC_CLOSE, Enter and Escape send WM_COMMAND for IDOK and IDCANCEL. Returns the value given to
// UiDialogEnd, or -1 when no window could open.
intptr_t UiDialogRun(const UiDialogTemplate* t, UiDialogProc proc, void* user);

// A page inside parent at (x, y) of the parent's window: WM_INITDIALOG is sent before it returns. NULL
// without memory.
UiDialog* UiDialogCreatePage(const UiDialogTemplate* t, UiDialog* parent, int x, int y, UiDialogProc proc,
                             void* user);
// Sends WM_DESTROY to the pages, then to the dialog, and frees a page (a running dialog is freed by
// UiDialogRun).
void UiDialogDestroy(UiDialog* dialog);
void UiDialogEnd(UiDialog* dialog, intptr_t result);

void* UiDialogUser(UiDialog* dialog);
int UiDialogTemplateId(UiDialog* dialog);
void UiDialogSetTitle(UiDialog* dialog, const char* title);
const char* UiDialogTitle(UiDialog* dialog);
void UiDialogGetSize(UiDialog* dialog, int* width, int* height);
// The window's position on the desktop (a running dialog's window moves along).
void UiDialogMove(UiDialog* dialog, int x, int y);
void UiDialogGetPosition(UiDialog* dialog, int* x, int* y);
void UiDialogToForeground(UiDialog* dialog);

// Controls, found by id in the dialog itself. A missing id does nothing and reads as 0, -1 or "".
void UiCheck(UiDialog* dialog, int id, int checked);
int UiIsChecked(UiDialog* dialog, int id);
void UiEnable(UiDialog* dialog, int id, int enabled);
int UiIsEnabled(UiDialog* dialog, int id);
void UiShow(UiDialog* dialog, int id, int shown);
int UiIsShown(UiDialog* dialog, int id);
// Cut at kUiTextSize - 1 characters.
void UiSetText(UiDialog* dialog, int id, const char* text);
const char* UiGetText(UiDialog* dialog, int id);

// Items of combo boxes, list boxes and tab controls. UiListAdd returns the new item's index, or -1.
void UiListReset(UiDialog* dialog, int id);
int UiListAdd(UiDialog* dialog, int id, const char* text);
int UiListCount(UiDialog* dialog, int id);
const char* UiListItem(UiDialog* dialog, int id, int index);
// -1 or an index outside the items clears the selection.
void UiListSetSelection(UiDialog* dialog, int id, int index);
int UiListSelection(UiDialog* dialog, int id);

// A bitmap control shows the BMP file at hostPath (a path on disk). 0, or -1 (the control is left empty).
int UiSetBitmapFile(UiDialog* dialog, int id, const char* hostPath);
int UiHasBitmap(UiDialog* dialog, int id);

// What a click or a choice of the player does, searched in the dialog and its pages: a check box toggles, a
// radio button checks itself and clears its group, a list or tab takes the index; then the owner gets
// WM_COMMAND. Disabled or hidden controls ignore it. 0, or -1 when no such control takes input.
int UiClick(UiDialog* dialog, int id);
int UiChoose(UiDialog* dialog, int id, int index);
// The page created last inside dialog, NULL for none.
UiDialog* UiDialogPage(UiDialog* dialog);

// For tests: with a driver set, UiDialogRun opens no window; after WM_INITDIALOG it calls the driver, which
// plays the player through UiClick and UiChoose, then closes the dialog as the window's close box does when
// the driver did not end it (a dialog that stays open after that gives 0). NULL restores the window.
typedef void (*UiDialogDriver)(UiDialog* dialog);
void UiDialogSetDriver(UiDialogDriver driver);
