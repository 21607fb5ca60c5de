#include "app/files/GraphReduction.h"

SampleColumn ColumnOfRange(int64_t first, int64_t last, int columns, int column) {
    const int64_t count = last - first + 1;
    columns = std::max(columns, 1);
    SampleColumn c;
    c.Lo = first + count * column / columns;
    c.Hi = first + count * (column + 1) / columns - 1;
    return c;
}

int ColumnOfIndex(int64_t first, int64_t last, int columns, int64_t index) {
    const int64_t count = last - first + 1;
    columns = std::max(columns, 1);
    if (count <= 0)
        return 0;
    index = std::clamp(index, first, last);
    // The inverse of ColumnOfRange: the largest column whose start is not beyond `index`.
    int64_t column = ((index - first + 1) * columns - 1) / count;
    while (column > 0 && first + count * column / columns > index)
        --column;
    while (column + 1 < columns && first + count * (column + 1) / columns <= index)
        ++column;
    return int(column);
}
