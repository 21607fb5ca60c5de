// The choice among several device type files that carry one device name.
#pragma once

#include "app/model/TypeFileReader.h"

#include <QDialog>
#include <QList>
#include <cstdint>

class QListWidget;
class QPushButton;

class TIDSelect : public QDialog {
    Q_OBJECT
public:
    explicit TIDSelect(QWidget* parent = nullptr);

    // Lists the candidates' file names and lets the user pick one (modal). Returns the index of
    // the chosen candidate; a dialog closed without a choice gives 0, the first candidate.
    std::int32_t Choose(const QList<TTypeFileCandidate>& candidates);

    // OK: the selected line is the choice; without a selection the user is told to choose.
    void Button1Click();
    // A double-click on a selected line chooses it.
    void ListBox1DblClick();

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    void FormCreate();

    std::int32_t Chosen = 0;
};

// Created once at start-up.
extern TIDSelect* IDSelect;
