// Texts that come from files and devices (device names, identification texts) can be of any
// length. The controls that show them keep their whole text but draw only what fits, cut with
// "...", and show the whole text as their hint; their width never follows the text.
#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;
class QWidget;

// The label draws its text cut with "..." where it does not fit, shows the whole text as hint
// then, and takes no width from its text. `text()` stays the whole text.
void ElideLongText(QLabel* label);

// What `label` draws of its text in its present width: the whole text, or its start followed
// by "...".
QString ShownText(const QLabel& label);

// The line edit of an editable combo box whose texts may be long: while it has no focus it draws
// its text cut with "..." where the text does not fit; with the focus it is a plain line edit.
class TElidingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The text drawn without focus in the present width.
    QString ShownText() const;
    // The text does not fit: the hint of the box shows it whole.
    bool TextCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextArea() const;
};

// The hint of `widget` (the combo box that holds `edit`) shows the edit's whole text while it is
// cut.
void ShowWholeTextAsHint(QWidget* widget, TElidingLineEdit* edit);
