// The device's own error and information texts from its type file, in file order.
#pragma once

#include "app/model/LinkedList.h"

#include <QString>
#include <cstdint>

class TErrorTextItem {
public:
    TErrorTextItem() = default;
    TErrorTextItem(const TErrorTextItem&) = delete;
    TErrorTextItem& operator=(const TErrorTextItem&) = delete;

    std::int32_t Number = 0;
    QString Text;
    TErrorTextItem* Next = nullptr;
};

class TInfoTextItem {
public:
    TInfoTextItem() = default;
    TInfoTextItem(const TInfoTextItem&) = delete;
    TInfoTextItem& operator=(const TInfoTextItem&) = delete;

    std::int32_t Number = 0;
    QString Text; // several lines joined with "\n"
    TInfoTextItem* Next = nullptr;
};

class TErrorTextList : public TLinkedList<TErrorTextItem> {
public:
    // The text of the first element with this number; none: message 122 ("Unknown !").
    QString GetText(std::int32_t number) const;
};

class TInfoTextList : public TLinkedList<TInfoTextItem> {
public:
    // The text of the first element with this number; none: message 200, two blanks, the number
    // and message 122 ("Message-No :   7Unknown !").
    QString GetText(std::int32_t number) const;
};
