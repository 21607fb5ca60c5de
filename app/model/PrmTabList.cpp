#include "app/model/PrmTabList.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStyle>
#include <QValueAxis>

TCamPageHandlers CamPageHandlers;

namespace {

constexpr int kCamStartText = 152;
constexpr int kCamEndText = 153;
constexpr int kCamReadHint = 154;
constexpr int kCamWriteHint = 155;
constexpr int kCamUpdateText = 158;

constexpr int kImageRead = 2;
constexpr int kImageWrite = 10;
constexpr int kImageUpdate = 21;
constexpr int kImageGraph = 30;

QFont PageFont(int pointSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"), pointSize);
    font.setBold(bold);
    return font;
}

void FillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

using RowHandler = std::function<void(TPrmComboList*)> TCamPageHandlers::*;
using MainHandler = std::function<void()> TCamPageHandlers::*;

// The handler is looked up at the event, not at the connection.
void CallRowHandler(RowHandler handler) {
    if (const auto call = CamPageHandlers.*handler)
        call(PrmComboList);
}

void CallMainHandler(MainHandler handler) {
    if (const auto call = CamPageHandlers.*handler)
        call();
}

// The glyph of a cam-page button: the main window's image, or, while the window has registered
// none, a picture of the platform's style that says the same, so that no button of the page is
// blank (the read and write buttons of the group box have no caption).
QIcon CamPageGlyph(const QWidget* parent, int image) {
    QIcon icon = ImageListIcon(image);
    if (!icon.isNull())
        return icon;
    QStyle::StandardPixmap standard;
    switch (image) {
    case kImageRead:
        standard = QStyle::SP_ArrowDown;
        break;
    case kImageWrite:
        standard = QStyle::SP_ArrowUp;
        break;
    case kImageUpdate:
        standard = QStyle::SP_DialogApplyButton;
        break;
    case kImageGraph:
        standard = QStyle::SP_FileDialogContentsView;
        break;
    default:
        return icon;
    }
    return parent->style()->standardIcon(standard);
}

QPushButton* GlyphButton(QWidget* parent, const QString& name, const QRect& place, int image) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setIcon(CamPageGlyph(parent, image));
    return button;
}

// The big buttons of the page: caption in 12 pt bold black.
QPushButton* PageButton(QWidget* page, const QString& name, const QRect& place, int image,
                        const QString& caption, const QString& hint, bool shown) {
    QPushButton* button = GlyphButton(page, name, place, image);
    button->setText(caption);
    button->setFont(PageFont(12, true));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    button->setToolTip(hint);
    button->setVisible(shown);
    return button;
}

QLabel* PageLabel(QWidget* page, const QPoint& place, const QString& caption) {
    auto* label = new QLabel(caption, page);
    label->setFont(PageFont(8, true));
    label->adjustSize();
    label->move(place);
    label->show();
    return label;
}

QChartView* CamChart(QWidget* page, TCamPageControls& cam) {
    auto* chart = new QChart();
    chart->setBackgroundBrush(QColor(Qt::yellow));
    chart->legend()->hide();

    auto* series = new QLineSeries(chart);
    series->setObjectName(QStringLiteral("NockenSeries"));
    series->setName(QStringLiteral("NockenSeries"));
    chart->addSeries(series);
    cam.NockenSeries = series;

    auto* bottom = new QValueAxis(chart);
    // Cam positions are whole counts of the encoder; show them without exponent or padding.
    bottom->setLabelFormat(QStringLiteral("%.10g"));
    bottom->setGridLineVisible(false);
    bottom->setMinorGridLineVisible(false);
    chart->addAxis(bottom, Qt::AlignBottom);

    auto* left = new QValueAxis(chart);
    left->setRange(0, 3);
    left->setLabelsVisible(false);
    left->setGridLineVisible(false);
    left->setMinorGridLineVisible(false);
    chart->addAxis(left, Qt::AlignLeft);

    series->attachAxis(bottom);
    series->attachAxis(left);

    auto* view = new QChartView(chart, page);
    view->setObjectName(QStringLiteral("NockenChart"));
    view->setGeometry(20, 10, 580, 130);
    view->hide();
    return view;
}

void BuildCamPageWidgets(QWidget* page, TCamPageControls& cam) {
    auto* bluePanel = new QFrame(page);
    cam.BluePanel = bluePanel;
    bluePanel->setObjectName(QStringLiteral("BluePanel"));
    bluePanel->setGeometry(60, 100, 500, 100);
    bluePanel->setFrameShape(QFrame::NoFrame);
    FillBackground(bluePanel, Qt::blue);
    bluePanel->hide();

    auto* groupBox = new QGroupBox(LanguageText(kCamUpdateText), page);
    cam.GroupBox = groupBox;
    groupBox->setObjectName(QStringLiteral("GroupBox"));
    groupBox->setGeometry(460, 6, 150, 60);
    FillBackground(groupBox, Qt::yellow);
    groupBox->show();

    auto* numberList = new QComboBox(groupBox);
    cam.NockenNumberList = numberList;
    numberList->setObjectName(QStringLiteral("NockenNumberList"));
    numberList->setGeometry(86, 28, 56, 12);
    numberList->setFont(PageFont(8, true));
    numberList->setEditable(false);
    numberList->clear();
    numberList->show();
    QObject::connect(numberList, &QComboBox::currentIndexChanged, numberList,
                     [] { CallRowHandler(&TCamPageHandlers::CamNumberChange); });

    QPushButton* readButton = GlyphButton(groupBox, QString(), QRect(10, 24, 28, 28), kImageRead);
    readButton->setFont(PageFont(8, true));
    readButton->setToolTip(LanguageText(kCamReadHint));
    readButton->show();
    QObject::connect(readButton, &QPushButton::clicked, readButton,
                     [] { CallRowHandler(&TCamPageHandlers::CamReadClick); });

    QPushButton* writeButton = GlyphButton(groupBox, QString(), QRect(48, 24, 28, 28), kImageWrite);
    writeButton->setFont(PageFont(8, true));
    writeButton->setToolTip(LanguageText(kCamWriteHint));
    writeButton->show();
    QObject::connect(writeButton, &QPushButton::clicked, writeButton,
                     [] { CallRowHandler(&TCamPageHandlers::CamWriteClick); });

    QPushButton* update =
        PageButton(page, QStringLiteral("UpdateButton"), QRect(460, 100, 100, 40), kImageUpdate,
                   QStringLiteral("OK"), LanguageText(kCamUpdateText), true);
    cam.UpdateButton = update;
    QObject::connect(update, &QPushButton::clicked, update,
                     [] { CallMainHandler(&TCamPageHandlers::CamUpdateClick); });

    QPushButton* graph =
        PageButton(page, QStringLiteral("NockenGrafButton"), QRect(460, 160, 100, 40), kImageGraph,
                   QStringLiteral("Graph"), QStringLiteral("Nocken Graphic"), true);
    cam.NockenGrafButton = graph;
    QObject::connect(graph, &QPushButton::clicked, graph,
                     [] { CallMainHandler(&TCamPageHandlers::CamGraphClick); });

    QPushButton* end =
        PageButton(page, QStringLiteral("EndButton"), QRect(430, 280, 100, 40), kImageWrite,
                   QStringLiteral("End"), QStringLiteral("Nocken-End"), false);
    cam.EndButton = end;
    QObject::connect(end, &QPushButton::clicked, end,
                     [] { CallRowHandler(&TCamPageHandlers::CamEndClick); });

    QPushButton* start =
        PageButton(page, QStringLiteral("StartButton"), QRect(80, 280, 100, 40), kImageRead,
                   QStringLiteral("Start"), QStringLiteral("Nocken-Start"), false);
    cam.StartButton = start;
    QObject::connect(start, &QPushButton::clicked, start,
                     [] { CallRowHandler(&TCamPageHandlers::CamStartClick); });

    PageLabel(page, QPoint(80, 220), LanguageText(kCamStartText));
    PageLabel(page, QPoint(440, 220), LanguageText(kCamEndText));

    cam.NockenChart = CamChart(page, cam);
}

} // namespace

TPrmTabSheet::TPrmTabSheet(QWidget* owner) : TabSheet(new QWidget(owner)) {}

TPrmTabSheet::~TPrmTabSheet() {
    delete TabSheet.data();
}

TPrmTabList::TPrmTabList(QObject*) {}

void TPrmTabList::AddTabSheet(TPrmTabSheet* sheet, QWidget* tabSheet, std::uint8_t kind) {
    if (!sheet)
        return;
    Add(sheet);
    sheet->Kind = kind;
    if (kind != kPlainPage && tabSheet)
        BuildCamPageWidgets(tabSheet, sheet->Cam);
}
