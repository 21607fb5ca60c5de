// The editor of one hex-view line: its 16 values as hexadecimal, decimal or ASCII cells.
#pragma once

#include "app/tools/HexLines.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

class THexEditorForm : public QDialog {
public:
    explicit THexEditorForm(QWidget* parent = nullptr);

    // Takes the line's values and its address text; the cells show them in the chosen form.
    void SetLine(const THexLineValues& line);
    QString CellText(std::int32_t value) const;
    HexCellMode Mode() const;
    // Shows every edited value again in the chosen form.
    void ShowValues();
    // A cell's new text: taken as the value, or refused with an error box and the cell emptied.
    void StringGrid1SetEditText(int column, const QString& text);

    QLabel* Label1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QRadioButton* HexaChecker = nullptr;
    QRadioButton* ASCIIChecker = nullptr;
    QRadioButton* DecimalChecker = nullptr;
    QPushButton* Button1 = nullptr;

    std::array<std::int32_t, kHexLineBytes> InitialValues{};
    std::array<std::int32_t, kHexLineBytes> EditedValues{};

private:
    bool Showing = false;
};
