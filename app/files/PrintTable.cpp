#include "app/files/PrintTable.h"

#include "app/files/ParameterFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace {

constexpr int kMsgFrom = 127;
constexpr int kMsgProject = 25;
constexpr int kMsgOwner = 26;
constexpr int kMsgComment = 78;
constexpr int kMsgDevice = 66;
constexpr int kMsgFirmware = 67;
constexpr int kMsgFirmwareDate = 68;
constexpr int kMsgCamStart = 152;
constexpr int kMsgCamEnd = 153;
constexpr int kMsgCamList = 157;

const QString kNone = QStringLiteral("---");

bool IsCamSelectRow(std::uint16_t prmNo) {
    return prmNo == kCamNumberPrm || prmNo == kCamTrackPrm;
}

} // namespace

bool TPrintTable::HeaderBreak(qsizetype index) const {
    return index == 0 || Records[index].HEADER != Records[index - 1].HEADER;
}

bool TPrintTable::TrackBreak(qsizetype index) const {
    return HeaderBreak(index) || Records[index].NOCKENBAHN != Records[index - 1].NOCKENBAHN;
}

TPrintTable BuildPrintTable(const QList<TPrintPage>& pages, const std::optional<TCamNames>& cams,
                            std::span<const TCamRow> camTable) {
    TPrintTable table;
    if (cams) {
        for (const TCamRow& cam : camTable) {
            if (!cam.Used)
                continue;
            table.Records.append({
                cams->Cam + QString::number(cam.CamNumber + 1),
                LanguageText(kMsgCamStart) + " = " + QString::number(cam.Start) + "  , " +
                    LanguageText(kMsgCamEnd) + " = " + QString::number(cam.End),
                QString(),
                LanguageText(kMsgCamList),
                cams->Track + QString::number(cam.TrackNumber + 1),
            });
        }
    }
    for (const TPrintPage& page : pages) {
        // A label names the rows of its own page only: a name that stands on two pages prints
        // each page's own value under that page, once.
        QList<bool> printed(page.Rows.size(), false);
        for (const QString& label : page.Labels) {
            for (qsizetype i = 0; i < page.Rows.size(); ++i) {
                const TPrintRow& row = page.Rows[i];
                if (printed[i] || row.Name != label || IsCamSelectRow(row.PrmNo))
                    continue;
                printed[i] = true;
                table.Records.append({label, row.ValueText, row.UnitText, page.Caption, QString()});
            }
        }
    }
    return table;
}

QList<TPrintPage> CollectPrintPages(const QTabWidget& pageControl, const TPrmComboList& rows) {
    QList<TPrintPage> pages;
    for (int index = 1; index < pageControl.count(); ++index) {
        QWidget* sheet = pageControl.widget(index);
        TPrintPage page;
        page.Caption = pageControl.tabText(index);
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisibleTo(sheet) && !label->text().isEmpty())
                page.Labels.append(label->text());
        }
        for (const TPrmCombo* row : rows) {
            if (!row->Item || !row->NameLabel || !sheet->isAncestorOf(row->NameLabel))
                continue;
            page.Rows.append({row->Item->Name, row->Item->PrmNo,
                              row->ValueBox ? row->ValueBox->currentText() : QString(),
                              row->UnitLabel ? row->UnitLabel->text() : QString()});
        }
        pages.append(page);
    }
    return pages;
}

std::optional<TCamNames> FindCamNames(const TPrmComboList& rows) {
    const TPrmCombo* cam = rows.FindByPrmNo(kCamNumberPrm);
    const TPrmCombo* track = rows.FindByPrmNo(kCamTrackPrm);
    if (!cam || !track || !cam->Item || !track->Item)
        return std::nullopt;
    return TCamNames{cam->Item->Name, track->Item->Name};
}

TPrintTitle BuildPrintTitle(const TPrintTitleSource& source) {
    TPrintTitle title;
    title.HeadLine = "Parameter-Print  " + source.DeviceComboText;
    title.DateCaption = LanguageText(kMsgFrom);
    title.DateText = source.TypeFileDate;
    title.ProjectCaption = LanguageText(kMsgProject);
    title.ProjectText = source.Project;
    title.OwnerCaption = LanguageText(kMsgOwner);
    title.OwnerText = source.Owner;
    title.ArtNo = "Art.-No :  " + (source.ArtShown ? source.ArtText : kNone);
    title.SerNo = "Ser.-No :  " + (source.SerShown ? source.SerText : kNone);
    title.CommentCaption = LanguageText(kMsgComment) + " :";
    for (int line = 0; line < kPrintCommentLines && line < source.Memo.size(); ++line)
        title.CommentLines[line] = source.Memo[line];
    title.DeviceCaption = LanguageText(kMsgDevice) + " :";
    title.FirmwareCaption = LanguageText(kMsgFirmware) + " :";
    title.FirmwareDateCaption = LanguageText(kMsgFirmwareDate) + " :";
    title.DeviceText = source.Device;
    title.FirmwareText = source.Firmware;
    title.FirmwareDateText = source.FirmwareDate;
    title.BarcodeShown = source.ZQICText != kNone;
    title.BarcodeLabel = "ZQIC : " + source.ZQICText;
    title.LogInShown = source.HashDevice;
    if (title.LogInShown) {
        title.UserCaption = QStringLiteral("Logged In User");
        title.LoggedInUser = source.LogIn.User;
        title.MaschNoCaption = QStringLiteral("Masch.No");
        title.MaschNo = source.LogIn.MaschNo;
    }
    return title;
}

QString ReplaceDots(const QString& name) {
    QString replaced = name;
    return replaced.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QString SavedReportName(const QString& article, const QString& serial, const QString& date,
                        const QString& time) {
    return ReplaceDots(MakeValidFileName(article + "_" + serial + "_" + date + "_" + time)) +
           QStringLiteral(".qrp");
}
