#include "app/model/IniText.h"

QString CutIniComment(const QString& text) {
    qsizetype end = text.indexOf(u';');
    if (end < 0)
        end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.left(end);
}
