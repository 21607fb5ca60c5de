// The directories dialog: the device, data and table directories of the configuration, each
// checked and written to its section's key Dir; and the directory picker it opens.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TDirDlg;

class TDirForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirForm(QWidget* parent = nullptr);

    void FormCreate();
    void FormActivate();
    void DevDirClick();
    void DataDirClick();
    void TabDirClick();
    void ActPathChange();
    void BitBtn2Click();
    // Checks and stores the three directories, then closes.
    void BitBtn3Click();
    // The radio button whose directory is being edited.
    QRadioButton* CheckedButton() const;

    QRadioButton* DevDir = nullptr;
    QRadioButton* DataDir = nullptr;
    QRadioButton* TabDir = nullptr;
    QLineEdit* ActPath = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    TDirDlg* DirDlg = nullptr; // the picker, a child of this dialog

protected:
    void showEvent(QShowEvent* event) override;
};

class TDirDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDirDlg(TDirForm& owner);

    void FormCreate();
    void FormActivate();
    void FormClose();
    void DirectoryListBox1Change();
    void DriveComboBox1Change();
    void DirectoryListBox1DblClick() {}
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // The directory list shows `path` (when it is a directory).
    void SetDirectory(const QString& path);
    const QString& Directory() const { return ListDirectory; }

    QListWidget* DirectoryListBox1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QLineEdit* PathName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDirForm& Owner;
    QString ListDirectory;
};

// The instance the start-up form list creates.
extern TDirForm* DirForm;
