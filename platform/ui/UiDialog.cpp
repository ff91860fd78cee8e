#include "UiDialogTree.h"

#include <SDL.h>
#include <cstring>

namespace
{
UiDialogDriver gDriver;

UiControl* Find(UiDialog* dialog, int id)
{
    if (!dialog)
        return nullptr;
    for (UiControl& c : dialog->controls)
        if (c.t.id == id)
            return &c;
    return nullptr;
}

// The control and its owner, in the dialog or one of its pages (the last page first).
UiControl* FindDeep(UiDialog* dialog, int id, UiDialog** owner)
{
    for (auto it = dialog->pages.rbegin(); it != dialog->pages.rend(); ++it)
        if (UiControl* c = FindDeep(*it, id, owner))
            return c;
    if (UiControl* c = Find(dialog, id))
    {
        *owner = dialog;
        return c;
    }
    return nullptr;
}

std::string Bounded(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() > (size_t)kUiTextSize - 1)
        s.resize(kUiTextSize - 1);
    return s;
}

int IsList(const UiControl* c)
{
    return c && (c->t.kind == UI_COMBOBOX || c->t.kind == UI_LISTBOX || c->t.kind == UI_TAB);
}

void Notify(UiDialog* owner, const UiControl* c, WORD code)
{
    UiDialogSend(owner, WM_COMMAND, (WPARAM)((unsigned)c->t.id & 0xFFFF) | (WPARAM)code << 16, 0);
}
} // namespace

UiDialog* UiDialogBuild(const UiDialogTemplate* t, UiDialogProc proc, void* user)
{
    if (!t)
        return nullptr;
    UiDialog* d = new UiDialog;
    d->t = t;
    d->proc = proc;
    d->user = user;
    d->title = Bounded(t->title);
    for (int i = 0; i < t->count; ++i)
    {
        UiControl c;
        c.t = t->controls[i];
        c.text = Bounded(c.t.text);
        c.shown = !c.t.hidden;
        d->controls.push_back(c);
    }
    return d;
}

intptr_t UiDialogSend(UiDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return dialog && dialog->proc ? dialog->proc(dialog, message, wParam, lParam) : 0;
}

void UiDialogFree(UiDialog* dialog)
{
    if (!dialog)
        return;
    for (UiDialog* page : dialog->pages)
        UiDialogFree(page);
    delete dialog;
}

void UiControlClick(UiDialog* owner, UiControl* c)
{
    if (c->t.kind == UI_CHECKBOX)
        c->checked = !c->checked;
    else if (c->t.kind == UI_RADIOBUTTON)
    {
        for (UiControl& other : owner->controls)
            if (other.t.kind == UI_RADIOBUTTON && c->t.group && other.t.group == c->t.group)
                other.checked = 0;
        c->checked = 1;
    }
    Notify(owner, c, UI_CLICKED);
}

void UiControlChoose(UiDialog* owner, UiControl* c, int index)
{
    if (index < 0 || index >= (int)c->items.size())
        return;
    c->selection = index;
    Notify(owner, c, UI_SELCHANGE);
}

intptr_t UiDialogRun(const UiDialogTemplate* t, UiDialogProc proc, void* user)
{
    UiDialog* d = UiDialogBuild(t, proc, user);
    if (!d)
        return -1;
    intptr_t result;
    if (gDriver)
    {
        UiDialogSend(d, WM_INITDIALOG, 0, (LPARAM)user);
        gDriver(d);
        if (!d->ended)
            UiDialogSend(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        result = d->ended ? d->result : 0;
    }
    else
        result = UiDialogWindowRun(d) == 0 ? d->result : -1;
    UiDialogDestroy(d);
    return result;
}

UiDialog* UiDialogCreatePage(const UiDialogTemplate* t, UiDialog* parent, int x, int y, UiDialogProc proc,
                             void* user)
{
    UiDialog* d = UiDialogBuild(t, proc, user);
    if (!d)
        return nullptr;
    d->parent = parent;
    d->x = x;
    d->y = y;
    if (parent)
        parent->pages.push_back(d);
    UiDialogSend(d, WM_INITDIALOG, 0, (LPARAM)user);
    return d;
}

void UiDialogDestroy(UiDialog* dialog)
{
    if (!dialog)
        return;
    while (!dialog->pages.empty())
        UiDialogDestroy(dialog->pages.back());
    UiDialogSend(dialog, WM_DESTROY, 0, 0);
    if (UiDialog* parent = dialog->parent)
    {
        auto& pages = parent->pages;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == dialog)
            {
                pages.erase(pages.begin() + (long)i);
                break;
            }
    }
    UiDialogFree(dialog);
}

void UiDialogEnd(UiDialog* dialog, intptr_t result)
{
    while (dialog && dialog->parent)
        dialog = dialog->parent;
    if (!dialog)
        return;
    dialog->ended = 1;
    dialog->result = result;
}

void* UiDialogUser(UiDialog* dialog)
{
    return dialog ? dialog->user : nullptr;
}

int UiDialogTemplateId(UiDialog* dialog)
{
    return dialog ? dialog->t->id : 0;
}

void UiDialogSetTitle(UiDialog* dialog, const char* title)
{
    if (!dialog)
        return;
    dialog->title = Bounded(title);
    UiDialogWindowTitled(dialog);
}

const char* UiDialogTitle(UiDialog* dialog)
{
    return dialog ? dialog->title.c_str() : "";
}

void UiDialogGetSize(UiDialog* dialog, int* width, int* height)
{
    *width = dialog ? dialog->t->width : 0;
    *height = dialog ? dialog->t->height : 0;
}

void UiDialogMove(UiDialog* dialog, int x, int y)
{
    if (!dialog)
        return;
    dialog->x = x;
    dialog->y = y;
    UiDialogWindowMoved(dialog);
}

void UiDialogGetPosition(UiDialog* dialog, int* x, int* y)
{
    *x = dialog ? dialog->x : 0;
    *y = dialog ? dialog->y : 0;
}

void UiDialogToForeground(UiDialog* dialog)
{
    UiDialogWindowRaise(dialog);
}

void UiCheck(UiDialog* dialog, int id, int checked)
{
    if (UiControl* c = Find(dialog, id))
        c->checked = checked != 0;
}

int UiIsChecked(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return c ? c->checked : 0;
}

void UiEnable(UiDialog* dialog, int id, int enabled)
{
    if (UiControl* c = Find(dialog, id))
        c->enabled = enabled != 0;
}

int UiIsEnabled(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return c ? c->enabled : 0;
}

void UiShow(UiDialog* dialog, int id, int shown)
{
    if (UiControl* c = Find(dialog, id))
        c->shown = shown != 0;
}

int UiIsShown(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return c ? c->shown : 0;
}

void UiSetText(UiDialog* dialog, int id, const char* text)
{
    if (UiControl* c = Find(dialog, id))
        c->text = Bounded(text);
}

const char* UiGetText(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return c ? c->text.c_str() : "";
}

void UiListReset(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    if (!IsList(c))
        return;
    c->items.clear();
    c->selection = -1;
}

int UiListAdd(UiDialog* dialog, int id, const char* text)
{
    UiControl* c = Find(dialog, id);
    if (!IsList(c))
        return -1;
    c->items.push_back(Bounded(text));
    return (int)c->items.size() - 1;
}

int UiListCount(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return IsList(c) ? (int)c->items.size() : 0;
}

const char* UiListItem(UiDialog* dialog, int id, int index)
{
    UiControl* c = Find(dialog, id);
    if (!IsList(c) || index < 0 || index >= (int)c->items.size())
        return "";
    return c->items[(size_t)index].c_str();
}

void UiListSetSelection(UiDialog* dialog, int id, int index)
{
    UiControl* c = Find(dialog, id);
    if (!IsList(c))
        return;
    c->selection = index >= 0 && index < (int)c->items.size() ? index : -1;
}

int UiListSelection(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return IsList(c) ? c->selection : -1;
}

int UiSetBitmapFile(UiDialog* dialog, int id, const char* hostPath)
{
    UiControl* c = Find(dialog, id);
    if (!c || c->t.kind != UI_BITMAP || !hostPath)
        return -1;
    SDL_Surface* loaded = SDL_LoadBMP(hostPath);
    if (!loaded)
        return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return -1;
    c->bitmapWidth = rgba->w;
    c->bitmapHeight = rgba->h;
    c->pixels.resize((size_t)rgba->w * rgba->h * 4);
    for (int row = 0; row < rgba->h; ++row)
        memcpy(&c->pixels[(size_t)row * rgba->w * 4], (const unsigned char*)rgba->pixels + row * rgba->pitch,
               (size_t)rgba->w * 4);
    SDL_FreeSurface(rgba);
    return 0;
}

int UiHasBitmap(UiDialog* dialog, int id)
{
    UiControl* c = Find(dialog, id);
    return c && c->bitmapWidth > 0;
}

int UiClick(UiDialog* dialog, int id)
{
    UiDialog* owner = nullptr;
    UiControl* c = dialog ? FindDeep(dialog, id, &owner) : nullptr;
    if (!c || !c->enabled || !c->shown)
        return -1;
    UiControlClick(owner, c);
    return 0;
}

int UiChoose(UiDialog* dialog, int id, int index)
{
    UiDialog* owner = nullptr;
    UiControl* c = dialog ? FindDeep(dialog, id, &owner) : nullptr;
    if (!IsList(c) || !c->enabled || !c->shown || index < 0 || index >= (int)c->items.size())
        return -1;
    UiControlChoose(owner, c, index);
    return 0;
}

UiDialog* UiDialogPage(UiDialog* dialog)
{
    return dialog && !dialog->pages.empty() ? dialog->pages.back() : nullptr;
}

void UiDialogSetDriver(UiDialogDriver driver)
{
    gDriver = driver;
}
