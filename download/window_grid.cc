/*
 * Picks a grid shape for the window count and turns a slot number into a centred screen position.
 */
#include "download/window_grid.h"

CGridShape GridShapeFor(int windowCount)
{
    if (windowCount <= 1)
        return {1, 1};
    if (windowCount <= 3)
        return {windowCount, 1};
    if (windowCount == 4)
        return {2, 2};
    if (windowCount <= 6)
        return {3, 2};
    if (windowCount <= 9)
        return {3, 3};
    return {4, 3};
}

bool GridPosition(const CGridShape& shape, int slot, int screenWidth, int screenHeight,
                  int windowWidth, int windowHeight, CGridPosition& position)
{
    // A slot past rows times columns is rejected; a 4x3 grid has slots 0 to 11.
    if (slot < 0 || slot >= shape.rows * shape.columns)
        return false;
    int row = slot / shape.columns;
    int column = slot % shape.columns;
    // Margin plus whole windows: screen 1920, width 600, two columns gives (1920 - 1200) / 2 =
    // 360, so column 1 sits at 960.
    position.x = (screenWidth - windowWidth * shape.columns) / 2 + windowWidth * column;
    position.y = (screenHeight - windowHeight * shape.rows) / 2 + windowHeight * row;
    return true;
}
