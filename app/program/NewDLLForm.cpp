#include "app/program/NewDLLForm.h"

#include "app/program/LoadDLL.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TNewDLLForm* NewDLLForm = nullptr;

TNewDLLForm::TNewDLLForm(TLoadDLL& loader, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      Loader(loader) {
    setObjectName(QStringLiteral("NewDLLForm"));
    setWindowTitle(QStringLiteral("Load new DLL"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Actual DLL"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ActDLL = new QLabel(this);
    ActDLL->setObjectName(QStringLiteral("ActDLL"));
    QFont bold = ActDLL->font();
    bold.setBold(true);
    ActDLL->setFont(bold);
    Button1 = new QPushButton(QStringLiteral("Select DLL"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TNewDLLForm::Button1Click);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(ActDLL, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(Button1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TNewDLLForm::LibraryNameOfFile(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".so")))
        name.chop(3);
    return name;
}

void TNewDLLForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TNewDLLForm::FormShow() {
    ActDLL->setText(Loader.Host().LoadDLLSettings().DllName);
    Button1->setText(QStringLiteral("Select DLL"));
    // The library cannot be switched beneath an open link.
    Button1->setEnabled(!Loader.Host().IsOnline());
}

void TNewDLLForm::Button1Click() {
    LoadDLLHost& host = Loader.Host();
    if (host.IsOnline()) {
        close();
        return;
    }
    const TLoadDLLSettings settings = host.LoadDLLSettings();
    const QString picked =
        AppDialogs().OpenFileName(QString(), JoinPath(settings.ProgramDir, QStringLiteral("DLLs")),
                                  QStringLiteral("Quantrel-DLL (*.so)"));
    if (!picked.isEmpty()) {
        // Only the name counts: the library always comes from the program's own folder.
        const QString name = LibraryNameOfFile(picked);
        if (Loader.LoadAPI(name)) {
            host.DllNameChanged(name);
            IniFile configuration(JoinPath(settings.ProgramDir, settings.BrandTitle + ".ini"));
            configuration.WriteString(QStringLiteral("Libraries"), QStringLiteral("DLL"), name);
            configuration.UpdateFile();
            Loader.DLL_Label->setText(name);
        }
    }
    close();
}
