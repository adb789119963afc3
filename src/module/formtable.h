#pragma once
#include <cstdint>

// One control of a window's fixed layout, in twips, as the form builder creates it.
enum class Kind { Frame, Label, TextBox, MultiText, Combo, Button };

namespace Look {
constexpr unsigned None = 0;
constexpr unsigned Center = 1u << 0; // centred text
constexpr unsigned Right = 1u << 1;  // right-aligned text
constexpr unsigned Bold = 1u << 2;
constexpr unsigned Highlight = 1u << 3; // frame caption in the highlight colour
constexpr unsigned Hidden = 1u << 4;    // created but never shown
constexpr unsigned AutoSize = 1u << 5;  // label sizes itself to its text
constexpr unsigned VScroll = 1u << 6;   // multi-line box with a vertical scroll bar
constexpr unsigned Editable = 1u << 7;  // a list that also takes typed text
} // namespace Look

constexpr std::uint32_t NoColor = 0xFFFFFFFF;

struct ControlRow
{
    Kind kind;
    const char *name;             // objectName
    const char *parent;           // objectName of the frame it sits in; nullptr: the window itself
    const char *caption;          // caption or initial text
    int left, top, width, height; // twips, relative to the parent
    double fontPt = 0;            // 0: the window's font
    unsigned look = Look::None;
    const char *tooltip = nullptr;
    const char *items = nullptr;       // list entries separated by '|'
    std::uint32_t textColor = NoColor; // 0xRRGGBB
    std::uint32_t backColor = NoColor;
};
