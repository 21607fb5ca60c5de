#include "app/files/DataStructForm.h"

#include "app/model/LanguageTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDataStructForm* DataStructForm = nullptr;

namespace {
constexpr int kMsgNoValidStructure = 176;
constexpr int kMsgCancel = 130;
constexpr int kMsgOlderVersion = 218;
constexpr QSize kDisplaySize(420, 260);
} // namespace

TDataStructForm::TDataStructForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DataStructForm"));
    DisplayText = new QLabel(this);
    DisplayText->setObjectName(QStringLiteral("DisplayText"));
    DisplayText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    DisplayText->setFixedSize(kDisplaySize);
    DisplayText->setWordWrap(true);
    DisplayText->setTextFormat(Qt::PlainText);
    DisplayText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DisplayText);
    layout->addLayout(buttons);
}

TDataStructForm::~TDataStructForm() {
    if (DataStructForm == this)
        DataStructForm = nullptr;
}

void TDataStructForm::FormShow() {
    setWindowTitle(LanguageText(kMsgNoValidStructure));
    CancelButton->setText(LanguageText(kMsgCancel));
    DisplayText->setText(LanguageText(kMsgOlderVersion) + QStringLiteral("\n\n") +
                         MissingParameterList);
}

void TDataStructForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}
