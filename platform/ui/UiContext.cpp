#include "UiContext.h"

#include "D3d8.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

namespace
{
struct UiState
{
    SDL_Window* window = nullptr;
    int open = 0;
    int renderer = 0;
    int drawReady = 0;
};
UiState gUi;

void OnEvent(const void* sdlEvent)
{
    if (gUi.open)
        ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
}

// The device keeps its own record of the fixed-function state: everything the panels' drawing changes is
// put back, and the units above the first draw nothing meanwhile.
struct SavedGl
{
    GLint activeTexture, arrayBuffer, elementBuffer, program;
};

SavedGl SaveGl()
{
    SavedGl s = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = units - 1; u >= 0; --u)
    {
        glActiveTexture(GL_TEXTURE0 + (GLenum)u);
        glClientActiveTexture(GL_TEXTURE0 + (GLenum)u);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
    }
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return s;
}

void RestoreGl(const SavedGl& s)
{
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint u = units - 1; u >= 0; --u)
    {
        glActiveTexture(GL_TEXTURE0 + (GLenum)u);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)s.arrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)s.elementBuffer);
    glUseProgram((GLuint)s.program);
    glActiveTexture((GLenum)s.activeTexture);
}

void DrawOverlay(void*)
{
    if (!gUi.open || !gUi.drawReady || !gUi.renderer)
        return;
    gUi.drawReady = 0;
    SavedGl saved = SaveGl();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    RestoreGl(saved);
}
} // namespace

int UiOpen(HWND window)
{
    if (gUi.open)
        return 0;
    SDL_Window* sdl = static_cast<SDL_Window*>(Win32NativeWindow(window));
    if (!sdl)
        return -1;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The layout is the editor's: nothing is remembered between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    if (!ImGui_ImplSDL2_InitForOpenGL(sdl, SDL_GL_GetCurrentContext()))
    {
        ImGui::DestroyContext();
        return -1;
    }
    gUi.window = sdl;
    gUi.open = 1;
    gUi.renderer = 0;
    gUi.drawReady = 0;
    Win32SetEventHook(OnEvent);
    D3d8SetPresentOverlay(DrawOverlay, nullptr);
    return 0;
}

void UiClose()
{
    if (!gUi.open)
        return;
    Win32SetEventHook(nullptr);
    D3d8SetPresentOverlay(nullptr, nullptr);
    if (gUi.renderer && SDL_GL_GetCurrentContext())
        ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    gUi = UiState();
}

int UiIsOpen()
{
    return gUi.open;
}

int UiBeginFrame()
{
    if (!gUi.open || !SDL_GL_GetCurrentContext())
        return 0;
    if (!gUi.renderer)
        gUi.renderer = ImGui_ImplOpenGL2_Init() ? 1 : 0;
    if (!gUi.renderer)
        return 0;
    // The first frame uploads the font texture: the device's pixel-store settings stay as they were.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    ImGui_ImplOpenGL2_NewFrame();
    glPopClientAttrib();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    return 1;
}

void UiEndFrame()
{
    if (!gUi.open)
        return;
    ImGui::Render();
    gUi.drawReady = 1;
}

int UiWantsMouse()
{
    return gUi.open && ImGui::GetIO().WantCaptureMouse;
}

int UiWantsKeyboard()
{
    return gUi.open && ImGui::GetIO().WantCaptureKeyboard;
}

int UiPopupOpen()
{
    return gUi.open && ImGui::GetCurrentContext() && ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
}

int UiMousePos(int* x, int* y)
{
    if (!gUi.window || SDL_GetMouseFocus() != gUi.window)
        return 0;
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    if (x)
        *x = mx;
    if (y)
        *y = my;
    return 1;
}

int UiCtrlHeld()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

int UiMenuBarHeight()
{
    return gUi.open ? (int)ImGui::GetFrameHeight() : 0;
}
