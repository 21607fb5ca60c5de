// The question after loading a parameter file that lacks parameters of the current type file: use
// the loaded data all the same (OK), or not (Cancel, also the window's close box).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class TDataStructForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataStructForm(QWidget* parent = nullptr);
    // The program's instance is forgotten with it (it goes with the main window that owns it).
    ~TDataStructForm() override;

    // Caption, cancel button and text in the current language, with the missing parameters.
    void FormShow();

    // One line per missing parameter: name + " (Prm-No = " + four hex digits + ")\n".
    QString MissingParameterList;

    QLabel* DisplayText = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's one older-structure dialog; created on first use.
extern TDataStructForm* DataStructForm;
