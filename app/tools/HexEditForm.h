// The hex view of a byte buffer that belongs to its caller: lines of 16 bytes with addresses and
// an ASCII column, a pattern search, a jump to an address, and a double-click on a line that edits
// its 16 bytes in `THexEditorForm` and writes them back into the caller's buffer.
#pragma once

#include "app/tools/HexLines.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <span>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class THexEditForm : public QDialog {
public:
    explicit THexEditForm(QWidget* parent = nullptr);

    // The bytes shown (offsets 0 to n) and the device address of the first; borrowed until the
    // view closes.
    void SetRange(std::span<std::uint8_t> bytes, std::int32_t base);
    void SetJumpAddress(std::int32_t address) { HexJumpAddress = address; }
    void GoToAddress(std::int32_t address);
    void Search(bool fromStart);
    // After the editor: asks when a value changed and then stores the line.
    void ConfirmLineEdit(const std::array<std::int32_t, kHexLineBytes>& initial,
                         const std::array<std::int32_t, kHexLineBytes>& edited);
    void StoreEditedLine(const std::array<std::int32_t, kHexLineBytes>& values);

    // Published handlers
    void FormActivate();
    void ListBox1DblClick();
    void JumpButtonClick();
    void AddressRadioClick(bool hexa);

    QListWidget* ListBox1 = nullptr;
    QLineEdit* InputText = nullptr;
    QRadioButton* HexaRadioButton = nullptr;
    QRadioButton* ASCIIRadioButton = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* FoundAdr = nullptr;
    QLineEdit* InputAdress = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    THexRange Range;
    std::int32_t HexJumpAddress = 0;
    std::int32_t HexSearchHit = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

// The hex view of the bytes (search, jump and line edits into the bytes), modal; the jump field
// starts at `jumpAddress`.
void ShowHexEditView(QWidget* owner, const THexRange& range, std::int32_t jumpAddress = 0);
