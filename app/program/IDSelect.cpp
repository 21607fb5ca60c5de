#include "app/program/IDSelect.h"

#include "app/model/LanguageTable.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TIDSelect* IDSelect = nullptr;

namespace {

constexpr int kMsgMultipleDeviceIds = 197;
constexpr int kMsgSelectTypeFile = 198;

} // namespace

TIDSelect::TIDSelect(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("IDSelect"));
    setModal(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    resize(360, 240);
    connect(Button1, &QPushButton::clicked, this, &TIDSelect::Button1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TIDSelect::ListBox1DblClick);
    FormCreate();
}

void TIDSelect::FormCreate() {
    TraceStep(QStringLiteral("Create IDSelectForm"));
}

std::int32_t TIDSelect::Choose(const QList<TTypeFileCandidate>& candidates) {
    Chosen = 0;
    ListBox1->clear();
    for (const TTypeFileCandidate& candidate : candidates)
        ListBox1->addItem(candidate.FileName);
    setWindowTitle(LanguageText(kMsgMultipleDeviceIds) + LanguageText(kMsgSelectTypeFile));
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        move(window->frameGeometry().center() - rect().center());
    exec();
    return Chosen;
}

void TIDSelect::Button1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem()->isSelected()) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgSelectTypeFile), Ok);
        return;
    }
    Chosen = row;
    accept();
}

void TIDSelect::ListBox1DblClick() {
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem()->isSelected())
        return;
    Chosen = row;
    accept();
}
