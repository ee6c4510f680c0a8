// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace vcl {

// The platform's system colours at their classic light values, as 0xRRGGBB, with no Qt in them,
// so that tools that look at the window from outside read the same values as the window.
struct TSystemColors
{
    static constexpr std::uint32_t BtnFace = 0xD4D0C8;
    static constexpr std::uint32_t BtnShadow = 0x808080;
    static constexpr std::uint32_t BtnHighlight = 0xFFFFFF;
    static constexpr std::uint32_t DkShadow3D = 0x404040;
    static constexpr std::uint32_t InfoBk = 0xFFFFE1;
    static constexpr std::uint32_t Menu = 0xD4D0C8;
    static constexpr std::uint32_t White = 0xFFFFFF;
    static constexpr std::uint32_t Window = 0xFFFFFF;
    static constexpr std::uint32_t WindowText = 0x000000;
    static constexpr std::uint32_t Highlight = 0x0A246A;
    static constexpr std::uint32_t HighlightText = 0xFFFFFF;
};

} // namespace vcl
