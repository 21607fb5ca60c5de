// A cam table for the read/write and dialog tests: plain rows, and a range check that fails for the
// (kind, row) pairs named in `OutOfRange`.
#pragma once

#include "app/model/CamList.h"
#include "app/online/ReadWriteAll.h"

#include <set>
#include <utility>
#include <vector>

class TestCams : public TCamRows {
public:
    int Count() const override { return static_cast<int>(Rows.size()); }
    TCamRow& Row(int index) override { return Rows[static_cast<size_t>(index)]; }
    // Kind 3 checks start and end.
    bool CheckCamRange(int kind, int index) const override {
        if (kind == 3)
            return CheckCamRange(1, index) && CheckCamRange(2, index);
        return !OutOfRange.count({kind, index});
    }
    std::vector<TCamRow> Rows;
    std::set<std::pair<int, int>> OutOfRange;
};
