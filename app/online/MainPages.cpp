// The main window's parameter pages: the page control, the refresh of every row, the invert toggle
// and the joystick curve picture. The page steps of a load are in PageBuilder.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/Configuration.h"
#include "app/online/Main.h"
#include "app/online/PageBuilder.h"
#include "platform/Paths.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

namespace {

constexpr int kMsgGeneralPage = 65;
constexpr int kMsgDeviceFile = 75;
constexpr int kMsgFileDateFrom = 127;

// Place and size of the joystick curve picture on its page.
constexpr QRect kJoystickImagePlace(20, 8, 552, 327);
const QString kJoystickImageName = QStringLiteral("JoystickImage");

QLabel* FindOrCreateLabel(TMain& window, const char* name, const QString& text) {
    if (auto* label = window.findChild<QLabel*>(QLatin1String(name)))
        return label;
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Puts `label` in front of `control` in the control's box layout, as a caption on the same line.
void PlaceInFront(QLabel* label, QWidget* control) {
    if (!label || !control || label->parentWidget())
        return;
    QWidget* parent = control->parentWidget();
    auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    const int at = layout ? layout->indexOf(control) : -1;
    if (at < 0) {
        label->setParent(parent);
        return;
    }
    layout->removeWidget(control);
    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(control, 1);
    layout->insertLayout(at, line);
}

// A page's caption is its tab's text: the window's language texts set the page's "text" property,
// which the tab follows.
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
    PageControl1 = findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!PageControl1) {
        // The device texts of going online join the device view, which then becomes the general
        // page, the first page of the page control.
        CreateOnlineControls();
        QWidget* deviceView = takeCentralWidget();
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        TabSheet1 = new QWidget;
        TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
        auto* general = new QHBoxLayout(TabSheet1);
        if (deviceView)
            general->addWidget(deviceView, 1);
        PageControl1->addTab(TabSheet1, LanguageText(kMsgGeneralPage));
        setCentralWidget(PageControl1);
    }
    if (!TabSheet1)
        TabSheet1 = PageControl1->widget(0);
    if (TabSheet1)
        new TabCaptionFollower(TabSheet1, PageControl1);

    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));
    if (!Image1 && TabSheet1) {
        Image1 = new QLabel(TabSheet1);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (auto* layout = qobject_cast<QBoxLayout*>(TabSheet1->layout()))
            layout->addWidget(Image1, 0, Qt::AlignTop);
        else if (TabSheet1->layout())
            TabSheet1->layout()->addWidget(Image1);
        Image1->setProperty("Tag", 0);
        Image1->hide();
    }
    Bez1 = FindOrCreateLabel(*this, "Bez1", LanguageText(kMsgDeviceFile));
    PlaceInFront(Bez1, ComboBox1);
    Label5 = FindOrCreateLabel(*this, "Label5", LanguageText(kMsgFileDateFrom));
    PlaceInFront(Label5, DevFileDate);
    if (DevFileDate)
        Label5->setVisible(DevFileDate->isVisibleTo(DevFileDate->parentWidget()));

    Pages = new TPageBuilder(*this);
    TypeFileView = Pages;
    InstallValueDisplay();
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
    image->show();
    if (Pages)
        Pages->JoystickImage = image;
}
