// The log-in at the identification of a hash device: the user and the machine named here go into
// the programming report and the parameter print. It names who works, it checks no password.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TLogInForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogInForm(QWidget* parent = nullptr);
    ~TLogInForm() override;

    void Button1Click();
    void FormClose();
    // The log-in was accepted; kept between showings.
    bool LoginAccepted() const { return Accepted; }

    QLineEdit* EditUser = nullptr;
    QLineEdit* EditMaschNo = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool Accepted = false;
};

// The program's one log-in form; created at the first identification of a hash device.
extern TLogInForm* LogInForm;
