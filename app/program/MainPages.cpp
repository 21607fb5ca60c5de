// The main window's parameter pages: the page control, the refresh of every row, the invert toggle
// and the joystick curve picture. The page steps of a load are in PageBuilder.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/program/Configuration.h"
#include "app/program/ControlTexts.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/PageBuilder.h"
#include "platform/Paths.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

namespace {

constexpr int kMsgGeneralPage = 65;
using GeneralPage::kMsgDeviceInfo;

// Captions the message table has no entry for: the words the program's own messages use for
// these numbers, and the unit's name.
const QString kArticleCaption = QStringLiteral("Art-No");
const QString kSerialCaption = QStringLiteral("Ser-No");
const QString kBaudRateCaption = QStringLiteral("Baudrate");

// Place and size of the joystick curve picture on its page.
constexpr QRect kJoystickImagePlace(20, 8, 552, 327);
const QString kJoystickImageName = QStringLiteral("JoystickImage");

bool ExplicitlyHidden(const QWidget* widget) {
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QGridLayout* NewForm(QWidget* parent = nullptr) {
    auto* form = parent ? new QGridLayout(parent) : new QGridLayout;
    form->setColumnStretch(1, 1);
    form->setHorizontalSpacing(16);
    return form;
}

// One line of a form: the caption in the first column, the value in the second. The caption is
// shown while its value is: the device view hides a value together with its caption.
void AddFormLine(QGridLayout* form, QLabel* caption, QWidget* value) {
    const int line = form->rowCount();
    caption->setBuddy(value);
    form->addWidget(caption, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
    form->addWidget(value, line, 1);
    if (ExplicitlyHidden(value))
        caption->hide();
}

// The values stand out from their captions.
void ShowAsValue(QLabel* value) {
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
}

QLabel* TableCaptionLabel(const char* name) {
    for (const ControlText& caption : kGeneralPageCaptions)
        if (qstrcmp(caption.Name, name) == 0)
            return Named(new QLabel(LanguageText(caption.Message)), name);
    return Named(new QLabel, name);
}

// The general page as a form that reads from top to bottom: the device type file and its date,
// what the device said about itself when it was identified, then the parameter file's project,
// owner and comment, whose controls take the second column of `ProjectPanel`.
void LayOutGeneralPage(TMain& window, QWidget& view) {
    // The view's controls stay its children; only their places change.
    delete view.layout();
    auto* column = new QVBoxLayout(&view);

    auto* fileForm = NewForm();
    window.Bez1 = TableCaptionLabel("Bez1");
    AddFormLine(fileForm, window.Bez1, window.ComboBox1);
    ShowAsValue(window.DevFileDate);
    window.Label5 = TableCaptionLabel("Label5");
    AddFormLine(fileForm, window.Label5, window.DevFileDate);
    column->addLayout(fileForm);

    auto* deviceInfo = Named(new QGroupBox(LanguageText(kMsgDeviceInfo)), "GroupBox1");
    auto* infoForm = NewForm(deviceInfo);
    const struct {
        const char* Caption;
        QLabel* Value;
    } infoLines[] = {{"Bez5", window.DeviceLabel},       {"Bez6", window.FirmwareLabel},
                     {"Bez7", window.FirmwareDateLabel}, {"BaudRateCaption", window.Label4},
                     {"Label6", window.ArtLabel},        {"Label7", window.SerLabel}};
    for (const auto& line : infoLines) {
        QLabel* value = line.Value;
        QLabel* caption = TableCaptionLabel(line.Caption);
        if (qstrcmp(line.Caption, "BaudRateCaption") == 0) {
            caption->setText(kBaudRateCaption);
        } else if (qstrcmp(line.Caption, "Label6") == 0) {
            caption->setText(kArticleCaption);
            window.Label6 = caption;
        } else if (qstrcmp(line.Caption, "Label7") == 0) {
            caption->setText(kSerialCaption);
            window.Label7 = caption;
        }
        ShowAsValue(value);
        // Article and serial number are shown once the device has given them.
        if (value->text().isEmpty() && (value == window.ArtLabel || value == window.SerLabel))
            value->hide();
        AddFormLine(infoForm, caption, value);
    }
    column->addWidget(deviceInfo);

    auto* project = Named(new QWidget, "ProjectPanel");
    window.ProjectPanel = project;
    auto* projectForm = NewForm(project);
    projectForm->setContentsMargins(0, 0, 0, 0);
    const char* const projectCaptions[] = {"Bez2", "Bez3", "Bez4"};
    for (int line = 0; line < 3; ++line) {
        // The comment has several lines: its caption stands at the top of them.
        projectForm->addWidget(TableCaptionLabel(projectCaptions[line]), line, 0,
                               Qt::AlignLeft | (line == 2 ? Qt::AlignTop : Qt::AlignVCenter));
    }
    projectForm->setRowStretch(2, 1);
    column->addWidget(project, 1);
}

// The general page's captions in the current language. Searched on the page itself: the same
// names are used by dialogs that belong to the main window.
void ShowGeneralPageCaptions(QWidget& page) {
    for (const ControlText& caption : kGeneralPageCaptions) {
        QWidget* control = page.findChild<QWidget*>(QLatin1String(caption.Name));
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(LanguageText(caption.Message));
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            group->setTitle(LanguageText(caption.Message));
    }
}

// The captions of the device file, of the device's texts in their group and of the project form
// one column, whose values start at one place: each caption is as wide as the widest, those
// outside the group wider by the group's inset.
void AlignCaptionColumns(QWidget& page) {
    const auto caption = [&page](const char* name) {
        return page.findChild<QLabel*>(QLatin1String(name));
    };
    QLabel* outsideFirst = caption(kCaptionsOutsideGroup[0]);
    QLabel* insideFirst = caption(kCaptionsInsideGroup[0]);
    if (!outsideFirst || !insideFirst)
        return;
    int width = 0;
    for (const char* name : kCaptionsOutsideGroup)
        if (QLabel* label = caption(name))
            width = std::max(width, label->sizeHint().width());
    for (const char* name : kCaptionsInsideGroup)
        if (QLabel* label = caption(name))
            width = std::max(width, label->sizeHint().width());
    // Known once the page has been laid out; until then the columns only share their width.
    const int inset = std::max(0, insideFirst->mapTo(&page, QPoint()).x() -
                                      outsideFirst->mapTo(&page, QPoint()).x());
    for (const char* name : kCaptionsInsideGroup)
        if (QLabel* label = caption(name))
            label->setMinimumWidth(width);
    for (const char* name : kCaptionsOutsideGroup)
        if (QLabel* label = caption(name))
            label->setMinimumWidth(width + inset);
}

// A page's caption is its tab's text: the window's language texts set the page's "text" property,
// which the tab follows. On the general page the other captions follow as well.
class TabCaptionFollower : public QObject {
public:
    TabCaptionFollower(QWidget* page, QTabWidget* pages) : QObject(page), Page(page), Pages(pages) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Page && event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "text") {
            const int index = Pages ? Pages->indexOf(Page) : -1;
            if (index >= 0)
                Pages->setTabText(index, Page->property("text").toString());
            ShowGeneralPageCaptions(*Page);
            AlignCaptionColumns(*Page);
        } else if (watched == Page && event->type() == QEvent::Show) {
            AlignCaptionColumns(*Page);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Page;
    QPointer<QTabWidget> Pages;
};

} // namespace

void TMain::CreatePageControl() {
    if (Pages)
        return;
    // The controls of going online exist before the pages.
    CreateOnlineControls();
    // The device view leaves the window's centre and becomes the general page, the first page of
    // the page control, with the device picture beside it.
    takeCentralWidget();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* general = new QHBoxLayout(TabSheet1);
    LayOutGeneralPage(*this, *DeviceView);
    general->addWidget(DeviceView, 1);
    PageControl1->addTab(TabSheet1, LanguageText(kMsgGeneralPage));
    setCentralWidget(PageControl1);
    new TabCaptionFollower(TabSheet1, PageControl1);
    // The device combo box is disabled while online; its text stays legible.
    UseLegibleDisabledColours(TabSheet1);

    Image1 = new QLabel(TabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    general->addWidget(Image1, 0, Qt::AlignTop);
    Image1->setProperty("Tag", 0);
    Image1->hide();
    Pages = new TPageBuilder(*this);
    TypeFileView = Pages;
    InstallValueDisplay();
}

void TMain::ApplyGeneralPageCaptions() {
    if (!TabSheet1)
        return;
    ShowGeneralPageCaptions(*TabSheet1);
    AlignCaptionColumns(*TabSheet1);
}

void TMain::RefreshAllRows(bool clearChanged) {
    if (!PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList)
        RefreshRow(*row, clearChanged, false);
}

void TMain::RefreshRowsAfterLoad() {
    if (PrmComboList && !PrmComboList->IsEmpty())
        RefreshAllRows(false);
}

void TMain::ToggleInvertRow() {
    if (!PrmComboList)
        return;
    const auto found = std::find_if(PrmComboList->begin(), PrmComboList->end(), [](TPrmCombo* row) {
        return row->Item && row->Item->Unit == QLatin1String(kInvertButtonUnit);
    });
    if (found == PrmComboList->end())
        return;
    TPrmCombo* row = *found;
    if (row->Item->SelectCount <= 1 || !row->ValueBox)
        return;
    // The box holds the entries the file gave; the toggle never leaves them.
    const int entries = std::min(row->Item->SelectCount, row->ValueBox->count());
    if (entries <= 0)
        return;
    if (InvertIndex < 0 || InvertIndex >= entries)
        InvertIndex = 0;
    {
        const QSignalBlocker quiet(row->ValueBox);
        row->ValueBox->setCurrentIndex(InvertIndex);
    }
    row->ComboChange();
    if (++InvertIndex >= entries)
        InvertIndex = 0;
}

void TMain::ShowJoystickCurveImage(QWidget* sheet, int32_t n) {
    if (!sheet)
        return;
    const QString path =
        FindPathNoCase(Config.ProgramDir, QStringLiteral("bmp/JoystickKurve_%1.bmp").arg(n));
    if (!QFileInfo(path).isFile())
        return;
    for (QWidget* old :
         sheet->findChildren<QWidget*>(kJoystickImageName, Qt::FindDirectChildrenOnly))
        delete old;
    auto* image = new QLabel(sheet);
    image->setObjectName(kJoystickImageName);
    image->setGeometry(kJoystickImagePlace);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setAutoFillBackground(true);
    image->setPixmap(QPixmap(path));
    // The picture is the page's background: the rows' controls stay on top of it, also when a
    // curve change makes the picture anew after them.
    image->lower();
    image->show();
    if (Pages)
        Pages->JoystickImage = image;
}
