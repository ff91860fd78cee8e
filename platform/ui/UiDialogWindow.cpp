// The modal dialog's window: an SDL window with an OpenGL 2.1 context of its own, drawn by Dear ImGui with
// every control at its template position.
#include "UiDialogTree.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <cstdio>
#include <imgui.h>

namespace
{
// How long the loop waits for input before it draws again.
constexpr int kIdleWaitMs = 30;

struct Action
{
    UiDialog* owner = nullptr;
    int id = 0;
    int choose = 0;
    int index = 0;
};

// The player's input of one frame; one action a frame, taken after drawing, because an action may destroy
// the page that is being drawn.
Action gPending;
int gHasPending;

void Take(UiDialog* owner, const UiControl& c, int choose, int index)
{
    if (gHasPending)
        return;
    gPending = {owner, c.t.id, choose, index};
    gHasPending = 1;
}

// The text without its mnemonic marks; "&&" stands for one '&'.
std::string Label(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

std::string WithoutReturns(const std::string& text)
{
    std::string out;
    for (char ch : text)
        if (ch != '\r')
            out += ch;
    return out;
}

void Upload(UiControl& c)
{
    if (c.texture || c.pixels.empty())
        return;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.bitmapWidth, c.bitmapHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 c.pixels.data());
    c.texture = texture;
}

void DrawGroup(const UiControl& c, int x, int y)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 origin = ImGui::GetWindowPos();
    ImU32 colour = ImGui::GetColorU32(ImGuiCol_Border);
    list->AddRect(ImVec2(origin.x + x, origin.y + y + 7),
                  ImVec2(origin.x + x + c.t.width, origin.y + y + c.t.height), colour);
    std::string label = Label(c.text);
    ImVec2 size = ImGui::CalcTextSize(label.c_str());
    list->AddRectFilled(ImVec2(origin.x + x + 6, origin.y + y),
                        ImVec2(origin.x + x + 10 + size.x, origin.y + y + size.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    list->AddText(ImVec2(origin.x + x + 8, origin.y + y), ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
}

void DrawTabs(UiDialog* owner, const UiControl& c, int x, int y)
{
    for (size_t i = 0; i < c.items.size(); ++i)
    {
        ImGui::SetCursorPos(ImVec2((float)(x + (int)i * kUiTabWidth), (float)y));
        int selected = (int)i == c.selection;
        // The selected tab keeps its colour under the pointer.
        ImU32 colour = ImGui::GetColorU32(selected ? ImGuiCol_ButtonActive : ImGuiCol_FrameBg);
        ImGui::PushStyleColor(ImGuiCol_Button, colour);
        if (selected)
        {
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
        }
        ImGui::PushID((int)i);
        if (ImGui::Button(c.items[i].c_str(), ImVec2(kUiTabWidth - 2, kUiTabHeight)) && !selected)
            Take(owner, c, 1, (int)i);
        ImGui::PopID();
        ImGui::PopStyleColor(selected ? 3 : 1);
    }
    ImVec2 origin = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(origin.x + x, origin.y + y + kUiTabHeight),
                                        ImVec2(origin.x + x + c.t.width, origin.y + y + c.t.height),
                                        ImGui::GetColorU32(ImGuiCol_Border));
}

void DrawItems(UiDialog* owner, const UiControl& c)
{
    for (size_t i = 0; i < c.items.size(); ++i)
    {
        ImGui::PushID((int)i);
        if (ImGui::Selectable(c.items[i].c_str(), (int)i == c.selection))
            Take(owner, c, 1, (int)i);
        ImGui::PopID();
    }
}

void DrawControl(UiDialog* owner, UiControl& c, int x, int y)
{
    ImGui::SetCursorPos(ImVec2((float)x, (float)y));
    ImVec2 size((float)c.t.width, (float)c.t.height);
    std::string label = Label(c.text);
    switch (c.t.kind)
    {
    case UI_PUSHBUTTON:
        if (ImGui::Button(label.c_str(), size))
            Take(owner, c, 0, 0);
        break;
    case UI_CHECKBOX:
    {
        bool shown = c.checked != 0;
        if (ImGui::Checkbox(label.c_str(), &shown))
            Take(owner, c, 0, 0);
        break;
    }
    case UI_RADIOBUTTON:
        if (ImGui::RadioButton(label.c_str(), c.checked != 0))
            Take(owner, c, 0, 0);
        break;
    case UI_COMBOBOX:
    {
        ImGui::SetNextItemWidth(size.x);
        const char* preview = c.selection >= 0 ? c.items[(size_t)c.selection].c_str() : "";
        if (ImGui::BeginCombo("##combo", preview))
        {
            DrawItems(owner, c);
            ImGui::EndCombo();
        }
        break;
    }
    case UI_LISTBOX:
        if (ImGui::BeginListBox("##list", size))
        {
            DrawItems(owner, c);
            ImGui::EndListBox();
        }
        break;
    case UI_STATIC:
    {
        // Statics show their text as it is: the info text's "T&L" keeps its '&'.
        ImGui::PushTextWrapPos((float)(x + c.t.width));
        std::string text = WithoutReturns(c.text);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        break;
    }
    case UI_GROUPBOX:
        DrawGroup(c, x, y);
        break;
    case UI_TAB:
        DrawTabs(owner, c, x, y);
        break;
    case UI_BITMAP:
        Upload(c);
        if (c.texture)
            ImGui::Image((ImTextureID)(intptr_t)c.texture,
                         size.x > 0 ? size : ImVec2((float)c.bitmapWidth, (float)c.bitmapHeight));
        break;
    }
}

void DrawDialog(UiDialog* d, int x, int y)
{
    ImGui::PushID(d);
    for (UiControl& c : d->controls)
    {
        if (!c.shown)
            continue;
        ImGui::PushID(c.t.id);
        ImGui::BeginDisabled(!c.enabled);
        DrawControl(d, c, x + c.t.x, y + c.t.y);
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    for (UiDialog* page : d->pages)
        DrawDialog(page, x + page->x, y + page->y);
    ImGui::PopID();
}

// The owner of a pending action may be a page that an earlier action destroyed.
int Alive(UiDialog* d, UiDialog* owner)
{
    if (d == owner)
        return 1;
    for (UiDialog* page : d->pages)
        if (Alive(page, owner))
            return 1;
    return 0;
}

void Dispatch(UiDialog* d)
{
    if (!gHasPending)
        return;
    gHasPending = 0;
    if (!Alive(d, gPending.owner))
        return;
    for (UiControl& c : gPending.owner->controls)
        if (c.t.id == gPending.id)
        {
            if (gPending.choose)
                UiControlChoose(gPending.owner, &c, gPending.index);
            else
                UiControlClick(gPending.owner, &c);
            return;
        }
}

void FreeTextures(UiDialog* d)
{
    for (UiControl& c : d->controls)
        if (c.texture)
        {
            GLuint texture = c.texture;
            glDeleteTextures(1, &texture);
            c.texture = 0;
        }
    for (UiDialog* page : d->pages)
        FreeTextures(page);
}

void Frame(UiDialog* d, SDL_Window* window)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2((float)d->t->width, (float)d->t->height));
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    DrawDialog(d, 0, 0);
    ImGui::End();
    ImGui::Render();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
}

// What the dialog manager makes of an event: the close box is SC_CLOSE; Enter presses the default button
// (IDOK) and Escape the cancel button (IDCANCEL), whatever control has the focus.
struct Request
{
    int close = 0;
    int command = 0;
};

void HandleEvent(const SDL_Event& e, SDL_Window* window, Request* request)
{
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_QUIT)
        request->close = 1;
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
             e.window.windowID == SDL_GetWindowID(window))
        request->close = 1;
    else if (e.type == SDL_KEYDOWN && !e.key.repeat)
    {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            request->command = IDOK;
        else if (key == SDLK_ESCAPE)
            request->command = IDCANCEL;
    }
}

void Loop(UiDialog* d, SDL_Window* window)
{
    while (!d->ended)
    {
        SDL_Event e;
        Request request;
        if (SDL_WaitEventTimeout(&e, kIdleWaitMs))
        {
            HandleEvent(e, window, &request);
            while (SDL_PollEvent(&e))
                HandleEvent(e, window, &request);
        }
        if (request.close)
            UiDialogSend(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (request.command)
            UiDialogSend(d, WM_COMMAND, (WPARAM)request.command | (WPARAM)UI_CLICKED << 16, 0);
        if (d->ended)
            break;
        Frame(d, window);
        Dispatch(d);
    }
}

SDL_Window* OpenWindow(UiDialog* d, SDL_GLContext* context)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(d->title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          d->t->width, d->t->height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    *context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!*context)
    {
        fprintf(stderr, "dialog %d: no window: %s\n", d->t->id, SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, *context);
    return window;
}
} // namespace

int UiDialogWindowRun(UiDialog* d)
{
    if (!Win32HasDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return -1;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = nullptr;
    SDL_Window* window = OpenWindow(d, &context);
    if (!window)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    d->window = window;
    SDL_GetWindowPosition(window, &d->x, &d->y);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowPadding = ImVec2(0, 0);
    ImGui::GetStyle().WindowBorderSize = 0;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();
    gHasPending = 0;

    UiDialogSend(d, WM_INITDIALOG, 0, (LPARAM)d->user);
    SDL_ShowWindow(window);
    Loop(d, window);

    FreeTextures(d);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    d->window = nullptr;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}

void UiDialogWindowMoved(UiDialog* d)
{
    if (d->window)
        SDL_SetWindowPosition((SDL_Window*)d->window, d->x, d->y);
}

void UiDialogWindowRaise(UiDialog* d)
{
    if (d && d->window)
        SDL_RaiseWindow((SDL_Window*)d->window);
}

void UiDialogWindowTitled(UiDialog* d)
{
    if (d->window)
        SDL_SetWindowTitle((SDL_Window*)d->window, d->title.c_str());
}
