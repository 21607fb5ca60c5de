// The dialog that switches the device-link library: the user picks a library file, the library of
// that name in the program's "DLLs" folder is bound in place of the current one and remembered in
// the configuration.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TLoadDLL;

class TNewDLLForm : public QDialog {
    Q_OBJECT
public:
    // `loader` is the library-loading form that holds the bound library.
    explicit TNewDLLForm(TLoadDLL& loader, QWidget* owner = nullptr);

    // The name a picked file stands for: its file name without folder and without ".so".
    static QString LibraryNameOfFile(const QString& path);

    QLabel* Label1 = nullptr;
    QLabel* ActDLL = nullptr;
    QPushButton* Button1 = nullptr;

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TLoadDLL& Loader;
};

// The instance the start-up form list creates.
extern TNewDLLForm* NewDLLForm;
