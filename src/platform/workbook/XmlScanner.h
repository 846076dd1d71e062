#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <optional>

// The bytes of an XML part as UTF-8, whichever of the encodings package parts
// may use (UTF-8, or UTF-16 with its byte order mark) it came in.
class TUtf8Source {
public:
    explicit TUtf8Source(QIODevice& device) : device_(device) {}

    // Appends the next bytes to `buffer`; false at the end or on a damaged
    // stream.
    bool ReadInto(QByteArray& buffer);

private:
    bool Sniff(QByteArray& chunk);

    QIODevice& device_;
    std::optional<QStringDecoder> utf16_;
    bool sniffed_ = false;
};

// A streaming XML reader for package parts, in the manner of
// QXmlStreamReader, that hands out names and values as UTF-8 views instead of
// a QString each: a large sheet reads several times faster. Names are local
// (the prefix dropped), so that Strict files read like transitional ones.
// It checks what a reader relies on: tags nest, markup and references are
// well formed, text is UTF-8, one root element. DTDs are refused (package
// parts may not carry one). A single token is held whole, up to
// MaxTokenBytes; the rest streams.
class TXmlScanner {
public:
    enum class TToken { StartElement, EndElement, Text, EndDocument, Invalid };

    // A longer token (a tag, a text, a comment), or a longer element text
    // from ReadElementText, makes the part malformed: package parts have no
    // reason for one, and holding it would cost its size again and again.
    static constexpr qsizetype MaxTokenBytes = 16 * 1024 * 1024;

    explicit TXmlScanner(QIODevice& device) : source_(device) {}

    TToken Next();
    bool AtEnd() const { return token_ == TToken::EndDocument || token_ == TToken::Invalid; }
    bool HasError() const { return token_ == TToken::Invalid; }
    // Open elements, the current start element included.
    qsizetype Depth() const { return depth_; }

    // Views valid until the next call of Next().
    // The local name of the current start or end element.
    QByteArrayView Name() const { return name_; }
    // An attribute of the current start element by local name, references
    // resolved; empty when absent.
    QByteArrayView Attribute(QByteArrayView name) const;
    QString AttributeText(QByteArrayView name) const { return QString::fromUtf8(Attribute(name)); }
    // The current text, references resolved.
    QByteArrayView Text() const { return text_; }

    // From a start element: its text into `text` (replacing what it held),
    // up to its end element; false on a child element, malformed XML or a
    // text over MaxTokenBytes.
    bool ReadElementText(QByteArray& text);
    // From a start element: past its end element.
    void SkipElement();
    // Inside the element opened at `depth`: to the next start element within
    // it; false past its end element or on malformed XML.
    bool NextStartWithin(qsizetype depth);

private:
    TToken Fail() { return token_ = TToken::Invalid; }
    // Makes at least `count` bytes past pos_ available; false at the end.
    bool Ensure(qsizetype count);
    // The offset past the first `terminator` at or after pos_ + from, reading
    // on as needed; -1 when the part ends first.
    qsizetype Find(QByteArrayView terminator, qsizetype from);
    qsizetype TagEnd();
    // Nothing for what readers do not see: comments, processing instructions
    // and white space around the root.
    std::optional<TToken> ReadText();
    std::optional<TToken> ReadMarkup();
    TToken ReadStartTag(qsizetype end);
    TToken ReadEndTag(qsizetype end);
    // A value as it reads, references resolved in decoded_ at the value's
    // own offset in the tag (a resolved value is never longer), so that
    // values resolved earlier stay valid; nullopt when malformed.
    std::optional<QByteArrayView> Value(QByteArrayView raw) const;

    TUtf8Source source_;
    QByteArray buffer_;
    qsizetype pos_ = 0;  // the unread bytes start here
    bool exhausted_ = false;
    bool overlong_ = false;  // a token passed MaxTokenBytes

    TToken token_ = TToken::Text;
    bool pendingEnd_ = false;  // after an empty element's start
    bool rootSeen_ = false;
    // The open elements' qualified names, each followed by '>', which no
    // name holds: no more memory than the part itself on hostile nesting.
    QByteArray open_;
    qsizetype depth_ = 0;
    QByteArrayView tag_;  // the current start tag without its '<' and '>'
    QByteArrayView name_;
    QByteArrayView text_;
    mutable QByteArray decoded_;  // text or values with references resolved
};
