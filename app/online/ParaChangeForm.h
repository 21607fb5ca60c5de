// The changed-parameters dialog: lists the parameters and cams whose two values differ (PC against
// device after a read, or old against new data after a parameter-file load) and lets the user
// decide which side wins. Its decision stays in `ParaChangeStatus` (ReadWriteAll.h) for the
// online timer. It also carries the remote client's way of setting one parameter.
//
// The dialog is modal; tests drive it without showing it: SetDisplayStatus, FormActivate, then
// one of the button handlers.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Icons of the tree (images of the main window's image list); each node keeps its icon's index
// under Qt::UserRole.
inline constexpr int kParaChangeValidIcon = 21;
inline constexpr int kParaChangeInvalidIcon = 2;

class TParaChangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TParaChangeForm(QWidget* parent = nullptr);
    ~TParaChangeForm() override;

    // Captions and line prefixes: mode 1 PC against device, mode 2 old against new data; other
    // modes set only the common captions.
    void SetDisplayStatus(std::uint8_t mode);
    static std::uint8_t SetStatus(std::uint8_t status);
    static std::uint8_t GetStatus();
    // Adds the cam branch after the parameter root; false when a changed cam lies outside its
    // range.
    bool CheckNockenList(int firstIndex);

    void FormCreate();
    // Rebuilds the tree from the changed items and cams; runs on every showing.
    void FormActivate();
    void DoParaChangeClick();
    void TrashButtonClick();
    void AbbruchButtonClick();
    void Button1Click(); // "+": every node expanded
    void Button2Click(); // "-": every top node collapsed

    // The remote client sets parameter `number` as if the user had chosen `value` in its row (a
    // select index or a number). Refuses rows that are not writable, select indexes outside the
    // list, a device that may not be programmed and a value the row's check refuses (which then
    // leaves the row as it was). True when a row took the value.
    static bool SetParameterFromRemote(std::uint16_t number, std::int32_t value);

    // The line prefixes in use ("  PC : " / "  Device : " or "  old : " / "  new : ").
    static QString PcLinePrefix;
    static QString DeviceLinePrefix;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* DoParaChange = nullptr;
    QPushButton* TrashButton = nullptr;
    QPushButton* AbbruchButton = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Closing by the window or Escape counts as the cancel button, and is refused when it is
    // disabled ("autoprog").
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, bool valid);
    bool InvalidSelection = false;
};

// The program's one changed-parameters dialog; created on first use.
extern TParaChangeForm* ParaChangeForm;
