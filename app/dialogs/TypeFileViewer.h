// The type-file viewer and editor of the service mode: the lines of the current device's type file
// in place of the parameter pages, editable line by line where allowed, written back whole.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QByteArray;
class QEventLoop;
class QListWidget;
class TMain;

// The file's lines as the viewer shows them: split at every line end (CR LF, CR or LF), the text
// after the last line end as the last line when not empty, every TAB replaced by one blank.
QStringList TypeFileLines(const QByteArray& bytes);
// Every line followed by CR LF, in the Windows code page.
QByteArray TypeFileBytes(const QStringList& lines);

class TTypeFileViewer : public QObject {
    Q_OBJECT
public:
    explicit TTypeFileViewer(TMain& window);

    // The viewer, opened by the settings dialog's button (`fromDialog`) or the date label's popup;
    // returns when the ready button or a save ends it. Only in the service mode.
    void Run(bool fromDialog);
    // Double-click of the list: edits the selected line (edit mode only).
    void EditTypeFileLine();
    // Writes the lines back; true when written, after which the viewer ends. A failed write shows
    // message 19 and leaves the viewer open with the edits.
    bool SaveTypeFileEdit();
    // Edit mode is on and the device is no hash device that may not be programmed.
    bool EditAllowed() const;
    bool Running() const { return Loop != nullptr; }
    // Ends the viewing.
    void Finish();

    QString FileName;            // the file viewed
    QListWidget* List = nullptr; // "ListZQFile", on the window while viewing and after
    class QAbstractButton* ReadyButton = nullptr;

private:
    QString ChooseFile();

    TMain& Window;
    QEventLoop* Loop = nullptr;
    bool TookCentralWidget = false;
};
