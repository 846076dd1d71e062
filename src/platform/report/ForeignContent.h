#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What a template element holds that the report layer does not know (an
// attribute or element of a newer program, a designer's note): it is not
// used, but it is kept and written back where it stood, so that opening and
// saving a template loses nothing.
struct TfrxForeignAttribute {
    QString Name;
    QString Value;

    bool operator==(const TfrxForeignAttribute&) const = default;
};

// One piece of an unknown element's content, in document order.
struct TfrxForeignToken {
    enum class TKind { StartElement, EndElement, Text, Comment };
    TKind Kind = TKind::Text;
    QString Text;                                  // element name, text or comment
    std::vector<TfrxForeignAttribute> Attributes;  // StartElement only

    bool operator==(const TfrxForeignToken&) const = default;
};

struct TfrxForeignElement {
    int Position = 0;  // the number of known child elements before it
    std::vector<TfrxForeignToken> Tokens;

    bool operator==(const TfrxForeignElement&) const = default;
};

struct TfrxForeign {
    std::vector<TfrxForeignAttribute> Attributes;
    std::vector<TfrxForeignElement> Elements;
    // The names of all the element's attributes as the file had them: they
    // are written back in that order, a default the file spelt out
    // included, so that a file written by hand also saves unchanged.
    QStringList Order;

    bool Empty() const { return Attributes.empty() && Elements.empty(); }
    // The order is how the file was written, not what it says.
    bool operator==(const TfrxForeign& o) const { return Attributes == o.Attributes && Elements == o.Elements; }
};
