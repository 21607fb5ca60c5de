// The common form of the model lists: a singly linked list that owns its elements. The list holds
// the head, each element its link to the next (`Next`); elements are only ever appended at the
// tail. The list also remembers its tail, so that building a page of a few thousand rows does not
// walk the whole list for every row.
#pragma once

#include <iterator>

template <class T> class TLinkedList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T* const&;

        Iterator() = default;
        explicit Iterator(T* element) : Element(element) {}
        T* operator*() const { return Element; }
        Iterator& operator++() {
            Element = Element->Next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            Element = Element->Next;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        T* Element = nullptr;
    };

    TLinkedList() = default;
    TLinkedList(const TLinkedList&) = delete;
    TLinkedList& operator=(const TLinkedList&) = delete;
    ~TLinkedList() { Clear(); }

    // The first element, or none.
    T* Head() const { return First; }
    bool IsEmpty() const { return First == nullptr; }
    int Count() const {
        int count = 0;
        for (T* element = First; element; element = element->Next)
            ++count;
        return count;
    }

    // Appends at the tail and takes ownership; the caller created the element.
    void Add(T* element) {
        if (!element)
            return;
        if (!First)
            First = element;
        else
            Last->Next = element;
        Last = element;
        // An element may arrive with links of its own: the tail is the end of that chain.
        while (Last->Next)
            Last = Last->Next;
    }

    // Frees every element in list order; the link is taken before its element goes.
    void Clear() {
        T* element = First;
        First = nullptr;
        Last = nullptr;
        while (element) {
            T* next = element->Next;
            delete element;
            element = next;
        }
    }

    Iterator begin() const { return Iterator(First); }
    Iterator end() const { return Iterator(); }

private:
    T* First = nullptr;
    T* Last = nullptr;
};
