#include "app/dialogs/DirForm.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Named.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QVBoxLayout>

TDirForm* DirForm = nullptr;

namespace {

constexpr int kMsgDirectoriesMissing = 195;
constexpr int kMsgFileNotSaved = 19;
// Pictures of the picker's buttons in the toolbar's image list.
constexpr int kImageNew = 6;
constexpr int kImageSelect = 21;
constexpr int kImageOk = 35;

} // namespace

TDirForm::TDirForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DirForm"));
    setWindowTitle(QStringLiteral("Directories"));
    setModal(true);

    auto* directories = Named(new QGroupBox(QStringLiteral("Directories"), this), "GroupBox1");
    auto* grid = new QGridLayout(directories);
    DevDir = Named(new QRadioButton(directories), "DevDir");
    DataDir = Named(new QRadioButton(directories), "DataDir");
    TabDir = Named(new QRadioButton(directories), "TabDir");
    DevDir->setChecked(true);
    const std::pair<const char*, QRadioButton*> rows[] = {
        {"Device-Directory", DevDir}, {"Data-Directory", DataDir}, {"Tab-Directory", TabDir}};
    int row = 0;
    for (const auto& [caption, button] : rows) {
        grid->addWidget(new QLabel(QLatin1String(caption), directories), row, 0);
        grid->addWidget(button, row++, 1);
    }
    grid->setColumnStretch(1, 1);

    auto* select = Named(new QGroupBox(QStringLiteral("Select Directory"), this), "GroupBox2");
    auto* line = new QHBoxLayout(select);
    ActPath = Named(new QLineEdit(select), "ActPath");
    BitBtn2 = Named(new QPushButton(QStringLiteral("New"), select), "BitBtn2");
    BitBtn3 = Named(new QPushButton(QStringLiteral("OK"), select), "BitBtn3");
    line->addWidget(ActPath, 1);
    line->addWidget(BitBtn2);
    line->addWidget(BitBtn3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(directories);
    layout->addWidget(select);
    setMinimumWidth(520);

    connect(DevDir, &QRadioButton::clicked, this, &TDirForm::DevDirClick);
    connect(DataDir, &QRadioButton::clicked, this, &TDirForm::DataDirClick);
    connect(TabDir, &QRadioButton::clicked, this, &TDirForm::TabDirClick);
    connect(ActPath, &QLineEdit::textEdited, this, &TDirForm::ActPathChange);
    connect(BitBtn2, &QPushButton::clicked, this, &TDirForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TDirForm::BitBtn3Click);

    DirDlg = new TDirDlg(*this);
    FormCreate();
}

void TDirForm::FormCreate() {
    TraceStep(QStringLiteral("Create DirForm"));
    DataDir->setText(Config.DataPath);
    TabDir->setText(Config.TabPath);
    DevDir->setText(Config.DevicePath);
    ActPath->setText(CheckedButton()->text());
}

void TDirForm::FormActivate() {
    TraceStep(QStringLiteral("Show Directories-Form"));
}

void TDirForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

QRadioButton* TDirForm::CheckedButton() const {
    if (DataDir->isChecked())
        return DataDir;
    if (TabDir->isChecked())
        return TabDir;
    return DevDir;
}

void TDirForm::DevDirClick() {
    ActPath->setText(DevDir->text());
}

void TDirForm::DataDirClick() {
    ActPath->setText(DataDir->text());
}

void TDirForm::TabDirClick() {
    ActPath->setText(TabDir->text());
}

void TDirForm::ActPathChange() {
    CheckedButton()->setText(ActPath->text());
}

void TDirForm::BitBtn2Click() {
    DirDlg->show();
    DirDlg->raise();
}

void TDirForm::BitBtn3Click() {
    IniFile ini(ConfigFileName(Config.ProgramDir, BrandTitle));
    struct Entry {
        QRadioButton* Button;
        const char* Section;
        QString& Path;
    };
    const Entry entries[] = {{DataDir, "DataDir", Config.DataPath},
                             {TabDir, "TabDir", Config.TabPath},
                             {DevDir, "DeviceDir", Config.DevicePath}};
    bool replaced = false;
    for (const Entry& entry : entries) {
        QString path = WithTrailingSlash(entry.Button->text());
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            path = Config.ProgramDir;
            replaced = true;
        }
        ini.WriteString(QLatin1String(entry.Section), QStringLiteral("Dir"), path);
        entry.Path = path;
        entry.Button->setText(path);
    }
    ActPath->setText(CheckedButton()->text());
    // The directories take effect for this run either way; a file that cannot be written says so.
    if (!ini.UpdateFile())
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
    if (replaced)
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgDirectoriesMissing), Yes | No);
    accept();
}

TDirDlg::TDirDlg(TDirForm& owner) : QDialog(&owner), Owner(owner) {
    setObjectName(QStringLiteral("DirDlg"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setWindowFlag(Qt::Window);

    DirectoryListBox1 = Named(new QListWidget(this), "DirectoryListBox1");
    DriveComboBox1 = Named(new QComboBox(this), "DriveComboBox1");
    PathName = Named(new QLineEdit(this), "PathName");
    PathName->setReadOnly(true);
    auto* group = Named(new QGroupBox(QStringLiteral("Directory"), this), "GroupBox1");
    auto* buttons = new QHBoxLayout(group);
    BitBtn1 = Named(new QPushButton(QStringLiteral("New"), group), "BitBtn1");
    BitBtn3 = Named(new QPushButton(QStringLiteral("Select"), group), "BitBtn3");
    BitBtn2 = Named(new QPushButton(QStringLiteral("OK"), group), "BitBtn2");
    const std::pair<QPushButton*, int> pictures[] = {
        {BitBtn1, kImageNew}, {BitBtn3, kImageSelect}, {BitBtn2, kImageOk}};
    for (const auto& [button, picture] : pictures) {
        button->setIcon(ImageListIcon(picture));
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(PathName);
    layout->addWidget(group);
    resize(360, 380);

    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            DriveComboBox1->addItem(volume.rootPath());
    if (DriveComboBox1->findText(QStringLiteral("/")) < 0)
        DriveComboBox1->insertItem(0, QStringLiteral("/"));

    // Entering a directory of the list (double-click or Enter) moves the list into it.
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        SetDirectory(QDir(ListDirectory).absoluteFilePath(item->text()));
        DirectoryListBox1DblClick();
    });
    connect(DriveComboBox1, &QComboBox::activated, this, &TDirDlg::DriveComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TDirDlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TDirDlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TDirDlg::BitBtn3Click);

    SetDirectory(Config.ProgramDir.isEmpty() ? QDir::currentPath() : Config.ProgramDir);
    FormCreate();
}

void TDirDlg::FormCreate() {
    TraceStep(QStringLiteral("Create DirDialogForm"));
    PathName->clear();
}

void TDirDlg::FormActivate() {
    TraceStep(QStringLiteral("Show DirDialog-Form"));
}

void TDirDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TDirDlg::SetDirectory(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    ListDirectory = QDir(info.absoluteFilePath()).canonicalPath();
    DirectoryListBox1->clear();
    if (!QDir(ListDirectory).isRoot())
        DirectoryListBox1->addItem(QStringLiteral(".."));
    DirectoryListBox1->addItems(
        QDir(ListDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    DirectoryListBox1Change();
}

void TDirDlg::DirectoryListBox1Change() {
    PathName->setText(ListDirectory);
}

void TDirDlg::DriveComboBox1Change() {
    SetDirectory(DriveComboBox1->currentText());
}

void TDirDlg::BitBtn1Click() {
    const auto name = AppDialogs().InputText(windowTitle(), QStringLiteral("New Directory :"), {});
    const QString created = name ? name->trimmed() : QString();
    if (!created.isEmpty()) {
        QDir(ListDirectory).mkdir(created);
        SetDirectory(QDir(ListDirectory).absoluteFilePath(created));
    }
    PathName->setText(ListDirectory);
}

void TDirDlg::BitBtn3Click() {
    const QString chosen = AppDialogs().DirectoryName(QStringLiteral("Select Directory"), {});
    if (chosen.isEmpty())
        return;
    PathName->setText(chosen);
    SetDirectory(chosen);
}

void TDirDlg::BitBtn2Click() {
    close();
}

void TDirDlg::FormClose() {
    if (PathName->text().isEmpty())
        return;
    Owner.ActPath->setText(PathName->text());
    Owner.CheckedButton()->setText(PathName->text());
}

void TDirDlg::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}
