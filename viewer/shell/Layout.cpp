// The main window's layout algorithm.
#include "viewer/shell/Layout.h"

#include <cmath>

namespace kyd::shell {

namespace {
int roundDiv(double value) { return static_cast<int>(std::lround(value)); }
}  // namespace

MainLayout computeLayout(int W, int H, int n, bool longitudinalProfile) {
    MainLayout l;
    const int w = roundDiv((W - (n + 1) * 200) / static_cast<double>(n));
    int x[3] = {200, 400 + w, 600 + 2 * w};
    if (n == 2) x[2] = W;  // the third column lies outside the visible part

    l.fileStrip = {0, 0, W, 1200};
    // The information lines sit above the file box, in from the window's edge
    // as the box is, with room for three lines of the window's font.
    l.fileLabel = {200, 40, W - 400, 740};
    l.fileNameBox = {200, 780, 2 * w + 200, 360};
    l.findFileButton = {600 + 2 * w, 780, w, 360};

    const int C = H - 1200;
    l.contentsPanel = {0, 1200, W, C};
    const int listHeight = longitudinalProfile ? C - 2240 : C - 1680;
    const int half = roundDiv(w / 2.0);
    for (int i = 0; i < 3; ++i) {
        l.captions[i] = {x[i], 240, w, 360};
        l.allButtons[i] = {x[i], 560, half, 360};
        l.noneButtons[i] = {x[i] + half, 560, half, 360};
        l.lists[i] = {x[i], 920, w, listHeight};
    }
    l.locationCombo = {x[1], C - 1280, w, 0};
    l.profileCheck = {x[2], C - 1280, w, 360};
    l.separatorLine = {0, C - 720, W, 0};

    const int b = roundDiv((W - 800) / 3.0);
    l.graphButton = {200, H - 540, b, 360};
    l.exportButton = {400 + b, H - 540, b, 360};
    l.exitButton = {600 + 2 * b, H - 540, b, 360};
    return l;
}

}  // namespace kyd::shell
