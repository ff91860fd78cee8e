/*
 * Wraps immediate-mode Dear ImGui calls in functions with plain C types, so bools come back as 1
 * or 0. Nothing is kept here between calls: each works on ImGui's current frame and window, so the
 * order of calls is the layout. Panels and child regions are ended whatever they show, while menu
 * bars, menus, tab bars, tabs and tree items are ended only after their begin call gave 1.
 * Questions about "the last item" are asked right after the control is drawn, before another one
 * takes its place.
 */
#include "UiWidgets.h"

#include <cmath>

#include <imgui.h>

namespace
{
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
}

int UiBeginMenuBar()
{
    return ImGui::BeginMainMenuBar() ? 1 : 0;
}

void UiEndMenuBar()
{
    ImGui::EndMainMenuBar();
}

int UiBeginMenu(const char* label)
{
    return ImGui::BeginMenu(label) ? 1 : 0;
}

void UiEndMenu()
{
    ImGui::EndMenu();
}

int UiMenuItem(const char* label)
{
    return ImGui::MenuItem(label) ? 1 : 0;
}

void UiSeparator()
{
    ImGui::Separator();
}

void UiBeginPanel(const char* id, int x, int y, int w, int h)
{
    ImGui::SetNextWindowPos(ImVec2((float)x, (float)y));
    ImGui::SetNextWindowSize(ImVec2((float)w, (float)h));
    ImGui::Begin(id, nullptr, kPanelFlags);
}

void UiEndPanel()
{
    ImGui::End();
}

void UiBeginChild(const char* id, int h)
{
    ImGui::BeginChild(id, ImVec2(0.0f, (float)h), false, ImGuiWindowFlags_HorizontalScrollbar);
}

void UiEndChild()
{
    ImGui::EndChild();
}

void UiSameLine()
{
    ImGui::SameLine();
}

void UiText(const char* text)
{
    ImGui::TextUnformatted(text);
}

void UiTextDisabled(const char* text)
{
    // Passed as an argument so that a % in the text is not read as a format.
    ImGui::TextDisabled("%s", text);
}

int UiBeginTabs(const char* id)
{
    return ImGui::BeginTabBar(id) ? 1 : 0;
}

void UiEndTabs()
{
    ImGui::EndTabBar();
}

int UiTab(const char* label)
{
    return ImGui::BeginTabItem(label) ? 1 : 0;
}

void UiEndTab()
{
    ImGui::EndTabItem();
}

int UiButton(const char* label)
{
    return ImGui::Button(label) ? 1 : 0;
}

int UiCheckbox(const char* label, int* value)
{
    // ImGui needs a bool, so the int goes through a copy; any non-zero value is stored back as 1,
    // clicked or not.
    bool on = *value != 0;
    bool clicked = ImGui::Checkbox(label, &on);
    *value = on ? 1 : 0;
    return clicked ? 1 : 0;
}

void UiCheckboxShown(const char* label, int value)
{
    bool on = value != 0;
    ImGui::BeginDisabled();
    ImGui::Checkbox(label, &on);
    ImGui::EndDisabled();
}

int UiTreeItem(const void* id, const char* text, int selected, int leaf, int open, int* clicked)
{
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (selected)
        flags |= ImGuiTreeNodeFlags_Selected;
    if (leaf)
        flags |= ImGuiTreeNodeFlags_Leaf;
    // Applies to the next item only, so it must come before the node is drawn.
    if (open >= 0)
        ImGui::SetNextItemOpen(open != 0);
    bool shown = ImGui::TreeNodeEx(id, flags, "%s", text);
    // A click on the arrow opens or closes the item and is not reported as a click on it.
    if (clicked)
        *clicked = ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen();
    return shown ? 1 : 0;
}

void UiTreePop()
{
    ImGui::TreePop();
}

void UiScrollToLast()
{
    ImGui::SetScrollHereY();
}

int UiEditLine(const char* id, char* text, size_t size, int width, int* left)
{
    ImGui::SetNextItemWidth((float)width);
    bool changed = ImGui::InputText(id, text, size);
    if (left)
        *left = ImGui::IsItemDeactivated();
    return changed ? 1 : 0;
}

int UiInputLine(const char* id, char* text, size_t size)
{
    ImGui::SetNextItemWidth(-1.0f);
    return ImGui::InputText(id, text, size, ImGuiInputTextFlags_EnterReturnsTrue) ? 1 : 0;
}

int UiSlider(const char* id, int* value, int min, int max, int width)
{
    ImGui::SetNextItemWidth((float)width);
    return ImGui::SliderInt(id, value, min, max, "") ? 1 : 0;
}

void UiLines(const char* id, int count, const char* (*text)(int i, void* user), void* user, int h)
{
    ImGui::BeginChild(id, ImVec2(0.0f, (float)h), true);
    for (int i = 0; i < count; ++i)
        ImGui::TextUnformatted(text(i, user));
    // Follows new lines only while the view is at the bottom: at 200 of 200 it moves on, at 150 of
    // 200 it stays where the user scrolled.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY())
        ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

int UiFrameRowHeight()
{
    // Rounded up so that space kept in whole pixels is never short: 23.5 gives 24.
    return (int)std::ceil(ImGui::GetFrameHeightWithSpacing());
}

void UiSetCursorY(int y)
{
    ImGui::SetCursorPosY((float)y);
}

void UiSameLineAt(int x)
{
    ImGui::SameLine((float)x);
}

int UiRadio(const char* label, int active)
{
    return ImGui::RadioButton(label, active != 0) ? 1 : 0;
}
