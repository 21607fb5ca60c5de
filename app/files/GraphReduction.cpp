#include "app/files/GraphReduction.h"

SampleColumn ColumnOfRange(int64_t first, int64_t last, int columns, int column) {
    const int64_t count = last - first + 1;
    columns = std::max(columns, 1);
    SampleColumn c;
    c.Lo = first + count * column / columns;
    c.Hi = first + count * (column + 1) / columns - 1;
    return c;
}
