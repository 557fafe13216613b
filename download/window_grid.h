#pragma once
// Where the windows of freshly started instances go: a grid centred on the
// screen, filled row by row, each window keeping its own size.

struct CGridShape {
    int rows;
    int columns;
};

// 1x1, 2x1, 3x1, 2x2, 3x2 (5 or 6), 3x3 (7 to 9), 4x3 (10 and more).
CGridShape GridShapeFor(int windowCount);

struct CGridPosition {
    int x;
    int y;
};

// The position of the window at slot (0-based, row by row) of the grid;
// false for a slot beyond the grid, whose window is not moved.
bool GridPosition(const CGridShape& shape, int slot, int screenWidth, int screenHeight,
                  int windowWidth, int windowHeight, CGridPosition& position);
