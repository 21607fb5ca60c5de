#include "app/files/LogInForm.h"

#include "app/model/LanguageTable.h"
#include "app/program/Named.h"
#include "platform/Dialogs.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLogInForm* LogInForm = nullptr;

namespace {

constexpr int kMsgInputUserName = 227;

} // namespace

TLogInForm::TLogInForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LogIn"));
    setWindowTitle(QStringLiteral("LogIn"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* group = new QGroupBox(QStringLiteral("Log-In Data"), this);
    auto* fields = new QFormLayout(group);
    EditUser = Named(new QLineEdit(group), "EditUser");
    EditMaschNo = Named(new QLineEdit(group), "EditMaschNo");
    fields->addRow(QStringLiteral("Actual User"), EditUser);
    fields->addRow(QStringLiteral("Maschinen-No"), EditMaschNo);
    Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
    Button1->setDefault(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(group);
    column->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TLogInForm::~TLogInForm() {
    if (LogInForm == this)
        LogInForm = nullptr;
}

void TLogInForm::Button1Click() {
    if (EditUser->text().isEmpty()) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgInputUserName), Ok);
        return;
    }
    Accepted = true;
    accept();
}

void TLogInForm::FormClose() {
    if (EditUser->text().isEmpty())
        Accepted = false;
}

void TLogInForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Escape and every other way out close the form as its close box does.
void TLogInForm::done(int result) {
    FormClose();
    QDialog::done(result);
}
