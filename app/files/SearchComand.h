// The log view's search form: which telegrams to look for (PC or device command, read or write,
// a command number) or which failure text. "Start Search" builds the view's search key and closes.
#pragma once

#include "app/files/LogExplainer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSearchComand : public QDialog {
    Q_OBJECT
public:
    explicit TSearchComand(QWidget* parent = nullptr);
    ~TSearchComand() override;

    void FormCreate();
    void ComboBox1Change();
    void Button1Click();
    void CheckBox1Click();
    void CheckBox2Click();

    // The search key of the log view; emptied whenever the view opens.
    TLogSearch SearchKey;

    QRadioButton* RadioButton1 = nullptr; // PC command
    QRadioButton* RadioButton2 = nullptr; // device command
    QRadioButton* RadioButton3 = nullptr; // read
    QRadioButton* RadioButton4 = nullptr; // write
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton* Button1 = nullptr;
};

// The program's one search form; created with the log view's first search.
extern TSearchComand* SearchComand;
