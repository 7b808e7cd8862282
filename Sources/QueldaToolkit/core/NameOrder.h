#pragma once

#include <QCollator>
#include <QStringView>

#include <string>

struct UCollator;

// The file manager's order of names: case-insensitive, digits compared by value,
// in the interface language (an English-speaking user's when the process has
// none, since the plain "C" locale compares code points and ignores numbers).
// A fresh collator for each caller, so threads never share one.
namespace NameOrder {

QCollator collator();

// The same order as bytes: two names compare as their keys do, byte by byte
// (std::string_view's order). A long list is sorted by keys made once a name and
// held together in one string, rather than an object on the heap each. One maker
// per thread.
class Keys {
public:
    Keys();
    ~Keys();
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    // Appends the key of `name` to `out`.
    void append(QStringView name, std::string& out);

private:
    UCollator* m_collator = nullptr;
};

} // namespace NameOrder
