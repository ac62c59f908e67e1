// Arrangement of the main window's controls, in twips (1/1440 inch).
#pragma once

namespace kyd::shell {

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct MainLayout {
    // In the window's client area
    TwipRect fileStrip, fileLabel, fileNameBox, findFileButton;
    TwipRect contentsPanel;
    TwipRect graphButton, exportButton, exitButton;
    // Inside the contents panel; columns 0..2 are parameters, locations, time steps
    TwipRect captions[3], allButtons[3], noneButtons[3], lists[3];
    TwipRect locationCombo, profileCheck, separatorLine;
};

// Computes the layout of a client area of width w and height h twips with
// `lists` (2 or 3) selection lists.
MainLayout computeLayout(int w, int h, int lists, bool longitudinalProfile);

// The smallest outer size of the window, in twips.
constexpr int kMinimumOuterWidth = 7000;
constexpr int kMinimumOuterHeight = 6000;

}  // namespace kyd::shell
